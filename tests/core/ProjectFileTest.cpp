#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/InputError.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

// Hands the bytes over unchanged, so a search sees the UTF-8 and the separators exactly as they
// were saved.
std::string TextOf(const std::string& strPath)
{
    const std::vector<std::uint8_t> bytes = test::ReadAll(strPath);
    return {bytes.begin(), bytes.end()};
}

// A file under the folder as the system writes its full paths, which is how a project reads back.
std::string NativeFile(const test::CTempDir& dir, const std::string& strName)
{
    // make_preferred turns the forward slashes of strName into the system's separator: on Windows
    // "proj/bin/a.bin" ends in proj\bin\a.bin, on POSIX nothing changes.
    return Utf8FromPath((dir.Path() / PathFromUtf8(strName)).make_preferred());
}

// Sets every field that ExpectSameChoices compares, so that one lost in saving shows up. The
// fastboot file takes row 2, which makes the three files rows 1, 3 and 4: offset 0x20000 belongs
// to fb.bin, 0x40000 to "b c.bin" and 0x80000 to the file in lib.
BuildChoices R260WithFastboot(const test::CTempDir& dir)
{
    BuildChoices choices;
    choices.platform = ChipPlatform::R260;
    choices.mode = PackMode::CpuOnly;
    choices.nAlign = 4096;
    choices.sysInfoAddr = 0x10000;
    choices.sysInfoGap = 0x1000;
    choices.files = {NativeFile(dir, "proj/bin/a.bin"), NativeFile(dir, "proj/bin/b c.bin"),
                     NativeFile(dir, "lib/固件.bin")};
    choices.fastboot = NativeFile(dir, "proj/fb.bin");
    choices.offsets = {{2, 0x20000}, {3, 0x40000}, {4, 0x80000}};
    choices.strOutput = NativeFile(dir, "proj/out/image.bin");
    return choices;
}

// Compares field by field so that a failure names the field that changed. A field added to
// BuildChoices needs its own line here, or its loss goes unnoticed.
void ExpectSameChoices(const BuildChoices& expected, const BuildChoices& actual)
{
    EXPECT_EQ(expected.platform, actual.platform);
    EXPECT_EQ(expected.mode, actual.mode);
    EXPECT_EQ(expected.nAlign, actual.nAlign);
    EXPECT_EQ(expected.sysInfoAddr, actual.sysInfoAddr);
    EXPECT_EQ(expected.sysInfoGap, actual.sysInfoGap);
    EXPECT_EQ(expected.files, actual.files);
    EXPECT_EQ(expected.fastboot, actual.fastboot);
    EXPECT_EQ(expected.offsets, actual.offsets);
    EXPECT_EQ(expected.strOutput, actual.strOutput);
}

TEST(ProjectFile, SavedChoicesReadBackTheSameWithPathsRelativeToTheProject)
{
    test::CTempDir dir;
    const BuildChoices choices = R260WithFastboot(dir);
    // Only the project's own folder has to exist. The rows' files, the fastboot file and the
    // output are not created, since saving and loading deal with their paths alone.
    std::filesystem::create_directories(dir.Path() / "proj");
    const std::string strProject = dir.File("proj/p.json");
    ASSERT_TRUE(SaveProjectFile(strProject, choices));

    ExpectSameChoices(choices, ChoicesFromProject(LoadProjectFile(strProject)));
    // The stored text is checked as well, because full paths would also read back the same. Seen
    // from proj, lib is one level up, hence "../lib", and the separator is a forward slash even
    // where the choices hold backslashes.
    const std::string strText = TextOf(strProject);
    EXPECT_NE(strText.find("\"file\": \"bin/b c.bin\""), std::string::npos) << strText;
    EXPECT_NE(strText.find("\"file\": \"../lib/固件.bin\""), std::string::npos) << strText;
    EXPECT_NE(strText.find("\"output\": \"out/image.bin\""), std::string::npos) << strText;
    // Row 2 is the fastboot file, so its offset goes under a key of its own instead of into a row;
    // 0x20000 is written with eight hexadecimal digits.
    EXPECT_NE(strText.find("\"fastboot_offset\": \"0x00020000\""), std::string::npos) << strText;
}

// Windows' \\?\ and network-share paths: relative only below the project's folder (or above it
// on a drive), full otherwise with "/" where the system reads it so, so that each reads back as the
// same file.
TEST(ProjectFile, PathsTheSystemTakesAsWrittenAreStoredSoTheyLeadBack)
{
    if (!os::IsPathTakenAsWritten(PathFromUtf8(R"(\\?\C:\)"))) {
        GTEST_SKIP() << "this system has no \\\\?\\ paths";
    }
    // As JSON writes them: every backslash doubled.
    const auto Stored = [](std::string strValue) {
        for (std::size_t n = 0; (n = strValue.find('\\', n)) != std::string::npos; n += 2) {
            strValue.insert(n, 1, '\\');
        }
        return "\"file\": \"" + strValue + "\"";
    };
    BuildChoices choices;
    choices.files = {R"(\\server\share\proj\bin\a.bin)", R"(\\other\s2\c.bin)", R"(\\?\C:\lib\b.bin)"};
    choices.strOutput = R"(\\server\share\proj\out.bin)";
    const std::string strText = ProjectText(choices, R"(\\server\share\proj)");
    for (const std::string& strExpected : {Stored("bin/a.bin"), Stored("//other/s2/c.bin"), Stored(choices.files[2])}) {
        EXPECT_NE(strText.find(strExpected), std::string::npos) << strExpected << " in " << strText;
    }
    const std::string strVerbatim = ProjectText(choices, R"(\\?\C:\proj)");
    for (const std::string& strExpected : {Stored("//server/share/proj/bin/a.bin"), Stored("//other/s2/c.bin"), Stored("../lib/b.bin")}) {
        EXPECT_NE(strVerbatim.find(strExpected), std::string::npos) << strExpected << " in " << strVerbatim;
    }
}

TEST(ProjectFile, AMovedProjectFolderKeepsItsFiles)
{
    test::CTempDir dir;
    const std::filesystem::path first = dir.Path() / "first";
    std::filesystem::create_directories(first);
    BuildChoices choices;
    choices.files = {Utf8FromPath(first / "row1.bin")};
    choices.strOutput = Utf8FromPath(first / "image.bin");
    ASSERT_TRUE(SaveProjectFile(Utf8FromPath(first / "p.json"), choices));

    // The rename leaves the stored text as it is, so the paths can only follow if they were saved
    // relative and are resolved against the folder the project is loaded from. Full paths would
    // still name "first".
    std::filesystem::rename(first, dir.Path() / "second");
    const BuildChoices moved = ChoicesFromProject(LoadProjectFile(dir.File("second/p.json")));
    EXPECT_EQ(std::vector<std::string>{NativeFile(dir, "second/row1.bin")}, moved.files);
    EXPECT_EQ(NativeFile(dir, "second/image.bin"), moved.strOutput);
}

TEST(ProjectFile, AFailedSaveLeavesTheOldProject)
{
    test::CTempDir dir;
    const std::string strProject = dir.File("p.json");
    test::WriteFile(strProject, {'{', '}'});
    {
        // The limit stands for the save alone: the block destroys it before the old project is
        // read again.
        const test::CFileSizeLimit limit(16);
        EXPECT_FALSE(SaveProjectFile(strProject, R260WithFastboot(dir)));
    }
    EXPECT_EQ("{}", TextOf(strProject));
    // One entry means p.json alone; a temporary file left behind by the failed save would make it
    // 2.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.Path()), {}));
}

// Editors that write a UTF-8 mark in front of the text: the project reads as without it.
TEST(ProjectFile, AUtf8ByteOrderMarkIsAccepted)
{
    test::CTempDir dir;
    const std::string strText = "\xEF\xBB\xBF{\"platform\": \"r260\", \"rows\": [{\"file\": \"固件.bin\"}]}";
    const std::string strProject = test::WriteFile(dir.File("p.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));
    const BuildChoices choices = ChoicesFromProject(LoadProjectFile(strProject));
    EXPECT_EQ(ChipPlatform::R260, choices.platform);
    // The row holds a bare name, which is resolved against the project's folder and so reads back
    // as a full path.
    EXPECT_EQ(std::vector<std::string>{NativeFile(dir, "固件.bin")}, choices.files);
}

TEST(ProjectFile, FastbootOffsetWithoutAFastbootFileIsRefusedByName)
{
    test::CTempDir dir;
    // WriteFile returns the path it wrote, which names the project from here on; the empty content
    // is replaced below before anything reads it.
    const std::string strProject = test::WriteFile(dir.File("p.json"), {});
    const std::string strText = R"({"rows": [{"file": "a.bin"}], "fastboot_offset": "0x1000"})";
    test::WriteFile(strProject, std::vector<std::uint8_t>(strText.begin(), strText.end()));
    try {
        ChoicesFromProject(LoadProjectFile(strProject));
        FAIL() << "accepted";
    } catch (const CInputError& error) {
        // 0x1000 is a valid number, so the missing fastboot file is the only ground for the
        // refusal.
        EXPECT_EQ(strProject + ": fastboot_offset: the project has no fastboot file for this offset", std::string(error.what()));
    }
}

// Project files a project never is: each is refused with one message that names the file and,
// where there is one, the key; never with a library's own text.
TEST(ProjectFile, WhatNoProjectHoldsIsRefusedByName)
{
    test::CTempDir dir;
    const std::string strDeep = std::string(100000, '[') + std::string(100000, ']');
    std::string strLarge = R"({"platform": "r200", "rows": [{"file": "a.bin"}]})";
    strLarge.append((std::size_t{1} << 20) - strLarge.size() + 1, ' ');
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strMessage;  // after "<project>: "
    };
    const Case kCases[] = {
        {"number too large for any field", R"({"align": 99999999999999999999})",
         "align: '1e+20' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"negative number", R"({"rows": [{"file": "a.bin", "offset": -8}]})",
         "rows[0].offset: '-8' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"fraction", R"({"sysinfo_gap": 0.5})", "sysinfo_gap: '0.5' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"number beyond 32 bits", R"({"sysinfo_addr": 4294967296})",
         "sysinfo_addr: '4294967296' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"NUL inside a row's path", R"({"rows": [{"file": "a\u0000b.bin"}]})", "rows[0].file: the path contains a NUL character"},
        {"NUL inside the output", R"({"output": "out\u0000.bin"})", "output: the path contains a NUL character"},
        {"wrong type", R"({"rows": [{"file": "a.bin", "offset": {"x": 1}}]})", "'rows[0].offset' must be a number or a string"},
        {"unknown key", R"({"rows": [], "colour": "red"})", "unknown key 'colour'"},
        // Numbers beyond any double: the JSON library can only throw; the reader names the key.
        {"number beyond any double", R"({"align": 1e400})", "align: '1e400' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"number beyond any double in a later row", R"({"rows": [{"file": "a.bin"}, {"file": "b.bin", "offset": -1)" + std::string(400, '0') + "}]}",
         "rows[1].offset: '-1" + std::string(400, '0') + "' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        {"number beyond any double in a list", R"({"rows": [{"file": "a.bin"}, 2e999]})",
         "rows[1]: '2e999' is not a 32-bit number (hexadecimal with 0x, or decimal)"},
        // A key twice would let the last one win silently.
        {"setting twice", R"({"platform": "r260", "align": 8, "platform": "r200"})", "duplicate key 'platform'"},
        {"row file twice in a row", R"({"rows": [{"file": "a.bin"}, {"file": "b.bin", "file": "c.bin"}]})",
         "duplicate key 'rows[1].file'"},
        {"rows twice", R"({"rows": [{"file": "a.bin"}], "rows": []})", "duplicate key 'rows'"},
        {"key twice deeper down", R"({"rows": [{"file": "a.bin", "offset": {"x": 1, "x": 1}}]})",
         "duplicate key 'rows[0].offset.x'"},
        // Keys and values are quoted whole, on one line.
        {"NUL inside the platform", R"({"platform": "r200\u0000x"})", "platform: unknown platform 'r200\\u0000x' (r200, r220 or r260)"},
        {"NUL inside a number", R"({"sysinfo_addr": "0x10\u0000"})",
         "sysinfo_addr: '0x10\\u0000' is not a 32-bit number: '\\u0000' is no hexadecimal digit"},
        {"NUL inside the alignment", R"({"align": "8\u0000"})", "align: '8\\u0000' is not a decimal number"},
        {"NUL inside a key", R"({"rows\u0000": []})", "unknown key 'rows\\u0000'"},
        {"line feed inside a row's key", R"({"rows": [{"file": "a.bin", "off\nset": 1}]})", "unknown key 'rows[0].off\\nset'"},
        {"key twice with a NUL", R"({"a\u0000": 1, "a\u0000": 2})", "duplicate key 'a\\u0000'"},
        // Project files are UTF-8; others are told so, and no message holds a byte that is not UTF-8.
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0}\0", 6), "project files are UTF-8; this one is UTF-16 (little-endian)"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0{\0}", 6), "project files are UTF-8; this one is UTF-16 (big-endian)"},
        {"UTF-32 little-endian", std::string("\xFF\xFE\0\0{\0\0\0", 8), "project files are UTF-8; this one is UTF-32 (little-endian)"},
        {"UTF-32 big-endian", std::string("\0\0\xFE\xFF\0\0\0{", 8), "project files are UTF-8; this one is UTF-32 (big-endian)"},
        {"UTF-16 without a mark", std::string("{\0}\0", 4), "project files are UTF-8; this one is not (byte \\x00 at line 1, column 2)"},
        {"GBK", "{\n  \"output\": \"\xB9\xA4\xB3\xCC.bin\"\n}", "project files are UTF-8; this one is not (byte \\xb9 at line 2, column 14)"},
        {"stray byte after Chinese text", "{\"output\": \"固件\xFF\"}", "project files are UTF-8; this one is not (byte \\xff at line 1, column 15)"},
        {"UTF-8 surrogate", "{\"output\": \"\xED\xA0\x80\"}", "project files are UTF-8; this one is not (byte \\xed at line 1, column 13)"},
        {"character cut by a parse error", "{\"platform\": é}",
         "not valid JSON: parse error at line 1, column 14: syntax error while parsing value - invalid literal; last read: '\"platform\": \\xc3'"},
        {"nested deeper than a project", strDeep, "nested deeper than any project is"},
        {"larger than 1 MiB", strLarge, "larger than 1024 KiB, more than any project holds"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strProject =
            test::WriteFile(dir.File("p.json"), std::vector<std::uint8_t>(c.strText.begin(), c.strText.end()));
        try {
            ChoicesFromProject(LoadProjectFile(strProject));
            ADD_FAILURE() << "accepted";
        } catch (const CInputError& error) {
            EXPECT_EQ(strProject + ": " + c.strMessage, std::string(error.what()));
        }
    }
}

}  // namespace
}  // namespace corva
