#include <gtest/gtest.h>

#include <string>

#include "core/base/ShownText.h"

namespace corva {
namespace {

// What a message quotes is valid UTF-8 on one line, whatever the value held, and tells the
// value's bytes apart.
TEST(ShownText, ControlCharactersAndBytesThatAreNotUtf8AreEscapedTheRestKept)
{
    struct Case {
        std::string strText;
        std::string strShown;
    };
    const Case kCases[] = {
        {"r260", "r260"},
        {"C:\\固件\\image.bin", "C:\\固件\\image.bin"},
        {"\xF0\x9F\x98\x80.bin", "\xF0\x9F\x98\x80.bin"},  // four bytes, U+1F600
        {std::string("r200\0x", 6), "r200\\u0000x"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1B[2J\x7F", "\\u001b[2J\\u007f"},
        {"\xC2\x9B" "1m", "\\u009b1m"},  // C1 control
        {"\xC2\xA0", "\xC2\xA0"},         // no control: U+00A0
        {"\xD6\xD0\xCE\xC4", "\\xd6\\xd0\\xce\\xc4"},  // GBK
        {"\xC0\x80", "\\xc0\\x80"},                 // overlong NUL
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},         // surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xE4\xB8", "\\xe4\\xb8"},                 // cut at the end
        {"\xE4\xB8" "a", "\\xe4\\xb8a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.strShown);
        EXPECT_EQ(c.strShown, ShownText(c.strText));
        EXPECT_EQ(std::string::npos, FirstNonUtf8Byte(ShownText(c.strText)));
    }
}

// A whole message keeps its line breaks; a file name in the map or a report is kept on one line.
TEST(ShownText, ControlsEscapedOrKeptForeignBytesAlwaysAsHex)
{
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strEscaped;  // ControlChars::Escaped
        std::string strKept;     // ControlChars::Kept
    };
    const Case kCases[] = {
        {"plain", "a b.bin", "a b.bin", "a b.bin"},
        {"Chinese and a backslash", "C:\\固件\\x.bin", "C:\\固件\\x.bin", "C:\\固件\\x.bin"},
        {"line breaks and a tab", "a\nb\r\tc", "a\\nb\\r\\tc", "a\nb\r\tc"},
        {"NUL, escape, DEL", std::string("a\0b\x1b[2J\x7f", 8), "a\\u0000b\\u001b[2J\\u007f", std::string("a\0b\x1b[2J\x7f", 8)},
        {"C1 control", "a\xc2\x9b" "b", "a\\u009bb", "a\xc2\x9b" "b"},
        {"not UTF-8", "\xff.bin", "\\xff.bin", "\\xff.bin"},
        {"Latin-1 name", "caf\xe9.bin", "caf\\xe9.bin", "caf\\xe9.bin"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        {"cut short at the end", "\xe5\x9b", "\\xe5\\x9b", "\\xe5\\x9b"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
        {"four bytes", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.strEscaped, ShownText(c.strText));
        EXPECT_EQ(c.strKept, ShownText(c.strText, ControlChars::Kept));
    }
}


}  // namespace
}  // namespace corva
