#include <gtest/gtest.h>

#include <string>

#include "core/ShownText.h"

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

}  // namespace
}  // namespace corva
