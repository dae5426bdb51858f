/*
 * Runs PrintableText over one table in both of its modes, once with the default treatment of
 * controls and once with Controls::Kept, and compares each result with its own expected string.
 * Bytes that are not well-formed UTF-8 come out as \xNN in both modes; only control characters are
 * treated differently.
 */
#include <gtest/gtest.h>

#include "core/PrintableText.h"

namespace corva {
namespace {

TEST(PrintableText, ControlsAsTheJsonOutputWritesThemAndForeignBytesAsHex)
{
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strEscaped;  // Controls::Escaped
        std::string strKept;     // Controls::Kept
    };
    // Inputs with a NUL need an explicit length, and "\x9b" "b" is split because the hex escape
    // would otherwise take the b as another digit.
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
        EXPECT_EQ(c.strEscaped, PrintableText(c.strText));
        EXPECT_EQ(c.strKept, PrintableText(c.strText, Controls::Kept));
    }
}

}  // namespace
}  // namespace corva
