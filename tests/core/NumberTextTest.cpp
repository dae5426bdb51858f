#include <gtest/gtest.h>

#include "core/base/NumberText.h"

namespace corva {
namespace {

struct HexCase {
    const char* pszText;
    std::uint32_t dwExpected;
};

TEST(NumberText, ParseHexTextFollowsTheReadingRule)
{
    const HexCase kCases[] = {
        {"", 0},
        {"7", 0},
        {"0x", 0},
        {"0x1000", 0x1000},
        {"0X1a2B", 0x1A2B},
        {"0x10 ", 0x100},          // a trailing blank is a zero digit
        {"0x 10", 0x10},           // a blank before the digits adds nothing
        {"0x1G0", 0x100},          // so does any non-digit
        {"1000", 0},               // no prefix: the first two characters are skipped all the same
        {"123456", 0x3456},
        {"abcdef", 0xCDEF},
        {"0x00001000", 0x1000},
        {"         0x00001000", 0x1000},
        {"         0xFFFFFFFF", 0xFFFFFFFF},
        {"0x\xE5\x81\x8F" "1", 0x1},  // bytes of a multi-byte character count as zero digits
        {"0x123456789", 0x23456789},  // a ninth digit from the right adds nothing
        {"0x0000000012345678", 0x12345678},
        {"0xFFFFFFFFF", 0xFFFFFFFF},
        {"0x1\n", 0x10},
    };
    for (const HexCase& c : kCases) {
        EXPECT_EQ(ParseHexText(c.pszText), c.dwExpected) << '"' << c.pszText << '"';
    }
}

TEST(NumberText, FormatsReadBackExactly)
{
    const std::uint32_t kValues[] = {0, 1, 0xABC, 0x1000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x3C080};
    for (std::uint32_t v : kValues) {
        const std::string strPlain = FormatHexText(v);
        const std::string strShifted = FormatHexTextShifted(v);
        EXPECT_EQ(strPlain.size(), 10U);
        EXPECT_EQ(strShifted.size(), 19U);
        EXPECT_EQ(strShifted, std::string(9, ' ') + strPlain);
        EXPECT_EQ(ParseHexText(strPlain), v);
        EXPECT_EQ(ParseHexText(strShifted), v);
    }
    EXPECT_EQ(FormatHexText(0), "0x00000000");
    EXPECT_EQ(FormatHexText(0xABC), "0x00000ABC");
    EXPECT_EQ(FormatHexText(0xFFFFFFFF), "0xFFFFFFFF");
}

TEST(NumberText, MessageNumbersFollowPrintf)
{
    EXPECT_EQ(FormatText("0x%x", 0xABCU), "0xabc");
    EXPECT_EQ(FormatText("0x%x", 0U), "0x0");
    EXPECT_EQ(FormatText("%d,0x%x", 8, 0x1008U), "8,0x1008");
}

TEST(NumberText, DecimalFieldTexts)
{
    const struct {
        const char* pszText;
        int nExpected;
    } kCases[] = {
        {"8", 8}, {"4096", 4096}, {" 16 ", 16}, {"-4", -4}, {"", 0}, {"abc", 0}, {"16a", 0},
        {"0x10", 0}, {"-", 0}, {"99999999999", 0}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseDecimalText(c.pszText), c.nExpected) << '"' << c.pszText << '"';
    }
}

}  // namespace
}  // namespace corva
