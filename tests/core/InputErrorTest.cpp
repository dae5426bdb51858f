#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/base/InputError.h"
#include "core/project/ProjectFile.h"
#include "core/project/ValueParsing.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

// Whether the UTF-8 text holds a CJK ideograph (U+4E00 to U+9FFF: three bytes, E4 to E9 first).
bool HasCjk(const std::string& str)
{
    // Writing i + 2 < size() instead of subtracting from size() keeps a text shorter than three
    // bytes from wrapping around, and leaves room for the two bytes after the lead. Chinese
    // punctuation does not count: U+3001 starts with E3 and the full-width forms with EF.
    for (std::size_t i = 0; i + 2 < str.size(); ++i) {
        // Where char is signed these bytes are negative and would never reach 0xE4 without the
        // cast.
        const auto byte = static_cast<unsigned char>(str[i]);
        if (byte >= 0xE4 && byte <= 0xE9) {
            return true;
        }
    }
    return false;
}

// The text with every quoted piece taken out, longest first, so that a key inside a path goes with it.
std::string Without(std::string str, std::vector<std::string> pieces)
{
    // With "0x" taken out before "0x1G", the longer piece would no longer be found and its G would
    // stay behind as a stray letter. The list is passed by value, so the caller's order is kept.
    std::sort(pieces.begin(), pieces.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& strPiece : pieces) {
        // The search starts from the beginning after each removal, so a piece formed by the joined
        // ends is found too. Pieces must not be empty: an empty one is found at 0 every time and
        // the loop would not end.
        for (std::size_t nAt = str.find(strPiece); nAt != std::string::npos; nAt = str.find(strPiece)) {
            str.erase(nAt, strPiece.size());
        }
    }
    return str;
}

std::string ErrorOf(const std::string& strProject, std::string* pChinese)
{
    try {
        // Both steps are inside the try because either may refuse the project. Exceptions of
        // another type are not caught and fail the test.
        ChoicesFromProject(LoadProjectFile(strProject));
    } catch (const CInputError& error) {
        *pChinese = error.Message(Language::Chinese);
        return error.what();
    }
    // If nothing was refused, this word cannot match the expected English line, and the Chinese
    // text stays as the caller had it.
    return "accepted";
}

// Each refusal keeps its English line for corva-cli and has a Chinese one for the window: Chinese
// words around the file, the key and the value as the file has them, and no English word.
TEST(InputError, BadProjectsAreRefusedInEnglishAndInChinese)
{
    test::CTempDir dir;
    std::string strLarge = R"({"platform": "r200", "rows": [{"file": "a.bin"}]})";
    strLarge.append((std::size_t{1} << 20) - strLarge.size() + 1, ' ');
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strEnglish;            // after "<project>: "
        std::vector<std::string> quoted;   // what the Chinese line may show as the file has it
        std::string strChinese;            // after "<project>: ", where it is checked whole
    };
    const Case kCases[] = {
        {"unknown platform", R"({"platform": "r999"})", "platform: unknown platform 'r999' (r200, r220 or r260)",
         {"platform", "r999", "r200", "r220", "r260"}, ""},
        {"unknown key", R"({"rows": [], "colour": "red"})", "unknown key 'colour'", {"colour"}, ""},
        {"unknown key in a row", R"({"rows": [{"file": "a.bin", "size": 4}]})", "unknown key 'rows[0].size'",
         {"rows[0].size"}, ""},
        {"wrong type", R"({"rows": [{"file": "a.bin", "offset": {"x": 1}}]})", "'rows[0].offset' must be a number or a string",
         {"rows[0].offset"}, "'rows[0].offset' 必须为数字或字符串"},
        {"duplicate key", R"({"platform": "r260", "align": 8, "platform": "r200"})", "duplicate key 'platform'",
         {"platform"}, ""},
        // It does begin with 0x: the character that is no digit is named.
        {"bad digit", R"({"sysinfo_addr": "0x1G"})", "sysinfo_addr: '0x1G' is not a 32-bit number: 'G' is no hexadecimal digit",
         {"sysinfo_addr", "0x1G", "G"}, "sysinfo_addr: '0x1G' 不是32位数值: 'G' 不是十六进制数字"},
        {"fraction", R"({"sysinfo_gap": 0.5})", "sysinfo_gap: '0.5' is not a 32-bit number (hexadecimal with 0x, or decimal)",
         {"sysinfo_gap", "0x"}, ""},
        {"bad alignment", R"({"align": "eight"})", "align: 'eight' is not a decimal number", {"align", "eight"}, ""},
        // The line and column of the byte the parser stopped at, and the text it read there.
        {"JSON syntax error", "{\n  \"platform\": \"r260\"\n  \"mode\": \"normal\"\n}",
         "not valid JSON: parse error at line 3, column 8: syntax error while parsing object - unexpected string literal; "
         "expected '}'",
         {"\"mode\""}, "第3行, 第8列有语法错误, 此处为 '\"mode\"'"},
        {"misspelt literal", "{\"align\": 8, \"platform\": tru }",
         "not valid JSON: parse error at line 1, column 29: syntax error while parsing value - invalid literal; last read: "
         "'\"platform\": tru '",
         {"tru"}, "第1行, 第29列有语法错误, 此处为 'tru'"},
        {"missing value", "[{\"file\": \"a.bin\"}, ]",
         "not valid JSON: parse error at line 1, column 21: syntax error while parsing value - unexpected ']'; expected '[', "
         "'{', or a literal",
         {}, "第1行, 第21列有语法错误, 此处为 ']'"},
        {"JSON cut short", "{\"platform\": ",
         "not valid JSON: parse error at line 1, column 14: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal",
         {}, "第1行, 第14列有语法错误, 文件意外结束"},
        {"line break inside a string", "{\"output\": \"固件\nx\"}",
         "not valid JSON: parse error at line 2, column 0: syntax error while parsing value - invalid string: control "
         "character U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"固件<U+000A>'",
         {"\"固件<U+000A>", "U+000A"}, "第1行, 第15列有语法错误, 此处为 '\"固件<U+000A>'"},
        {"UTF-16 file", std::string("\xFF\xFE{\0}\0", 6), "project files are UTF-8; this one is UTF-16 (little-endian)",
         {"UTF-8", "UTF-16"}, "工程文件应为 UTF-8 编码, 此文件为UTF-16 (小端)"},
        {"legacy code page", "{\n  \"output\": \"\xB9\xA4\xB3\xCC.bin\"\n}",
         "project files are UTF-8; this one is not (byte \\xb9 at line 2, column 14)", {"UTF-8", "\\xb9"},
         "工程文件应为 UTF-8 编码, 此文件不是 (第2行, 第14列的字节 \\xb9)"},
        {"too large", strLarge, "larger than 1024 KiB, more than any project holds", {}, "文件大于1024千字节, 超出任何工程文件的大小"},
        {"fastboot offset without a fastboot file", R"({"rows": [{"file": "a.bin"}], "fastboot_offset": "0x1000"})",
         "fastboot_offset: the project has no fastboot file for this offset", {"fastboot_offset", "fastboot"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strProject =
            test::WriteFile(dir.File("p.json"), std::vector<std::uint8_t>(c.strText.begin(), c.strText.end()));
        std::string strChinese;
        EXPECT_EQ(strProject + ": " + c.strEnglish, ErrorOf(strProject, &strChinese));
        ASSERT_TRUE(strChinese.starts_with(strProject + ": ")) << strChinese;
        EXPECT_TRUE(HasCjk(strChinese)) << strChinese;
        for (const std::string& strQuoted : c.quoted) {
            EXPECT_NE(strChinese.find(strQuoted), std::string::npos) << strQuoted << " in " << strChinese;
        }
        std::vector<std::string> shown = c.quoted;
        shown.push_back(strProject);
        const std::string strRest = Without(strChinese, shown);
        EXPECT_TRUE(std::none_of(strRest.begin(), strRest.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }))
            << strRest;
        if (!c.strChinese.empty()) {
            EXPECT_EQ(strProject + ": " + c.strChinese, strChinese);
        }
    }
}

// Values typed as text (a command-line option) name the option in both languages.
TEST(InputError, OptionValuesAreRefusedInEnglishAndInChinese)
{
    struct Case {
        const char* pszName;
        void (*parse)();
        const char* pszEnglish;
        const char* pszChinese;
    };
    const Case kCases[] = {
        {"platform", [] { ParsePlatform("--platform", "r999"); }, "--platform: unknown platform 'r999' (r200, r220 or r260)",
         "--platform: 未知的平台 'r999' (可选 r200, r220, r260)"},
        {"packing mode", [] { ParsePackMode("--mode", "cpu"); },
         "--mode: unknown packing mode 'cpu' (normal, mcu-only or cpu-only)",
         "--mode: 未知的打包模式 'cpu' (可选 normal, mcu-only, cpu-only)"},
        {"number", [] { ParseNumber32("--sysinfo-addr", "3C000"); },
         "--sysinfo-addr: '3C000' is not a 32-bit number (hexadecimal with 0x, or decimal)",
         "--sysinfo-addr: '3C000' 不是32位数值 (应为以 0x 开头的十六进制数, 或十进制数)"},
        {"number with a bad digit", [] { ParseNumber32("--sysinfo-addr", "0x1_0000"); },
         "--sysinfo-addr: '0x1_0000' is not a 32-bit number: '_' is no hexadecimal digit",
         "--sysinfo-addr: '0x1_0000' 不是32位数值: '_' 不是十六进制数字"},
        // A full-width digit, typed with a Chinese input method, is named whole.
        {"number with a full-width digit", [] { ParseNumber32("--sysinfo-gap", "0x1０00"); },
         "--sysinfo-gap: '0x1０00' is not a 32-bit number: '０' is no hexadecimal digit",
         "--sysinfo-gap: '0x1０00' 不是32位数值: '０' 不是十六进制数字"},
        // Digits only, but too many for 32 bits: no digit is to blame.
        {"number too large", [] { ParseNumber32("--sysinfo-gap", "0x100000000"); },
         "--sysinfo-gap: '0x100000000' is not a 32-bit number (hexadecimal with 0x, or decimal)",
         "--sysinfo-gap: '0x100000000' 不是32位数值 (应为以 0x 开头的十六进制数, 或十进制数)"},
        {"row offset", [] { ParseRowOffset("--offset", "9=0x1000"); }, "--offset: '9=0x1000' is not ROW=X with ROW from 1 to 8",
         "--offset: '9=0x1000' 应为\"文件序号=偏移地址\", 文件序号为1到8"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        try {
            c.parse();
            ADD_FAILURE() << "accepted";
        } catch (const CInputError& error) {
            EXPECT_EQ(c.pszEnglish, std::string(error.what()));
            EXPECT_EQ(c.pszEnglish, error.Message(Language::English));
            EXPECT_EQ(c.pszChinese, error.Message(Language::Chinese));
        }
    }
}

TEST(InputError, ArgumentsGoInOrderOrByNumber)
{
    const std::vector<std::string> arguments = {"a", "b", "c"};
    // A plain %s takes the next argument and %% gives a single percent sign.
    EXPECT_EQ("a-b-c 100%", FormatInputErrorText("%s-%s-%s 100%%", arguments));
    // Numbers count from 1 and let a translation use the arguments in another order, or leave one
    // out, as b is here.
    EXPECT_EQ("c, a", FormatInputErrorText("%3$s, %1$s", arguments));
    // A text that asks for more than it is given shows nothing there rather than reading past the end.
    EXPECT_EQ("a b  [%d]", FormatInputErrorText("%s %s %4$s [%d]", arguments));
}

}  // namespace
}  // namespace corva
