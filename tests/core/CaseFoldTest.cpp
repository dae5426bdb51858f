#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/base/CaseFold.h"

namespace corva {
namespace {

TEST(CaseFold, EveryCaseOfALetterFoldsToOnePoint)
{
    struct Case {
        char32_t c;
        char32_t folded;
    };
    const Case kCases[] = {
        {U'A', U'a'},           {U'a', U'a'},           {U'\u00C4', U'\u00E4'},   // Latin-1
        {U'\u0100', U'\u0101'}, {U'\u0101', U'\u0101'}, {U'\u012E', U'\u012F'},   // pairs, every second point
        {U'\u03A3', U'\u03C3'}, {U'\u03C2', U'\u03C3'},                           // two lower cases of one letter
        {U'\uFF21', U'\uFF41'}, {U'\u13F8', U'\u13F0'}, {U'\uAB70', U'\u13A0'},   // wide Latin, Cherokee to upper
        {U'\U00010400', U'\U00010428'}, {U'\u1E9E', U'\u00DF'},                   // beyond 16 bits; capital sharp s
        {U'\u0130', U'\u0130'}, {U'\u00DF', U'\u00DF'},   // folded only in full or Turkish folding
        {U'1', U'1'},           {U'\u4E00', U'\u4E00'},   {U'\U0010FFFF', U'\U0010FFFF'},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.c));
        EXPECT_EQ(static_cast<std::uint32_t>(FoldedCodePoint(c.c)), static_cast<std::uint32_t>(c.folded));
    }
}

TEST(CaseFold, TextIsFoldedPointByPointAndBytesThatAreNoUtf8StayAsTheyAre)
{
    EXPECT_EQ(CaseFolded("\u00C4\u03A3\uFF21 File.BIN"), "\u00E4\u03C3\uFF41 file.bin");
    EXPECT_EQ(CaseFolded("\U00010400x"), "\U00010428x");
    EXPECT_EQ(CaseFolded("A\xFF\xC3"), "a\xFF\xC3");        // a stray byte, a cut sequence
    EXPECT_EQ(CaseFolded("\xC0\x81"), "\xC0\x81");            // an overlong 'A'
    EXPECT_EQ(CaseFolded(""), "");
}

// The table against Unicode's own file, where Debian's unicode-data installed it: every C and S
// mapping, and every other point unchanged.
TEST(CaseFold, TheTableHoldsEverySimpleMappingOfUnicodeAndNoOther)
{
    std::ifstream data("/usr/share/unicode/CaseFolding.txt");
    if (!data) {
        GTEST_SKIP() << "no CaseFolding.txt";
    }
    std::map<char32_t, char32_t> mappings;
    std::string strLine;
    while (std::getline(data, strLine)) {
        std::istringstream fields(strLine);
        std::string strCode, strStatus, strFolded;
        if (strLine.empty() || strLine[0] == '#' || !std::getline(fields, strCode, ';') ||
            !(fields >> strStatus) || (strStatus != "C;" && strStatus != "S;") || !(fields >> strFolded)) {
            continue;
        }
        mappings[static_cast<char32_t>(std::stoul(strCode, nullptr, 16))] =
            static_cast<char32_t>(std::stoul(strFolded, nullptr, 16));
    }
    ASSERT_GT(mappings.size(), 1400U);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto it = mappings.find(c);
        const char32_t expected = it == mappings.end() ? c : it->second;
        ASSERT_EQ(static_cast<std::uint32_t>(FoldedCodePoint(c)), static_cast<std::uint32_t>(expected))
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
}  // namespace corva
