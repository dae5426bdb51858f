#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/project/ImageExtract.h"

namespace corva {
namespace {

ExtractLayout LayoutOf(const std::vector<std::string>& names)
{
    ExtractLayout layout;
    for (std::size_t i = 0; i < names.size(); ++i) {
        layout.rows.push_back({static_cast<int>(i) + 1, {}, names[i]});
    }
    return layout;
}

std::vector<std::string> NamesOf(const ExtractLayout& layout)
{
    std::vector<std::string> names;
    for (const ExtractRow& row : layout.rows) {
        names.push_back(row.strName);
    }
    return names;
}

// Each row file must be one plain file of its own in one folder on either system, beside the project.
TEST(ImageExtract, RowFilesGetTheirOwnNamesWhereThoseArePlainAndTheirsAlone)
{
    struct Case {
        const char* pszName;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {"last part of either system's path", {"/a/b/boot.bin", "C:\\fw\\app.bin", "rom.bin"}, {"boot.bin", "app.bin", "rom.bin"}},
        {"the same name twice, also in another case", {"x/fw.bin", "y/FW.BIN", "z.bin"}, {"row1.bin", "row2.bin", "z.bin"}},
        {"the project's name and another row's fallback", {"project.json", "row1.bin", "ok.bin"}, {"row1.bin", "row2.bin", "ok.bin"}},
        {"names no system takes", {"", "a:b.bin", "dir/", "end.", "tab\there"}, {"row1.bin", "row2.bin", "row3.bin", "row4.bin", "row5.bin"}},
        // Windows names a device so in every folder; a manifest made on Linux may name a row so.
        {"device names", {"CON.bin", "NUL", "aux", "COM1.bin", "LPT1.txt", "con .bin", "COM\u00B9.bin", "CONIN$"},
         {"row1.bin", "row2.bin", "row3.bin", "row4.bin", "row5.bin", "row6.bin", "row7.bin", "row8.bin"}},
        {"names only like a device's", {"console.bin", "COM10.bin", "nul-image.bin", "lpt.bin", "xaux", "COM\u00B9\u00B2.bin"},
         {"console.bin", "COM10.bin", "nul-image.bin", "lpt.bin", "xaux", "COM\u00B9\u00B2.bin"}},
        {"the same name in another case of any script", {"\u00C4.bin", "\u00E4.bin", "\u03A3.bin", "\u03C2.bin", "\uFF21.bin", "\uFF41.bin", "\u00C4\u03C3"},
         {"row1.bin", "row2.bin", "row3.bin", "row4.bin", "row5.bin", "row6.bin", "\u00C4\u03C3"}},
        {"names that differ but in case", {"\u00E9.bin", "e.bin", "\u00DF.bin", "ss.bin", "ROW\uFF11.bin"},
         {"\u00E9.bin", "e.bin", "\u00DF.bin", "ss.bin", "ROW\uFF11.bin"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        ExtractLayout layout = LayoutOf(c.given);
        NameRowFiles(layout, "row%d.bin", "project.json");
        EXPECT_EQ(NamesOf(layout), c.expected);
    }
}

TEST(ImageExtract, ARowFitsWhenItEndsAtTheAlignmentBeforeTheNextRowOrGrowsNot)
{
    ExtractLayout layout;
    layout.nAlign = 16;
    layout.rows = {{1, {0, 0x0, 0x100}, "a"}, {2, {0, 0x100, 0x20}, "b"}, {3, {0, 0x200, 0x10}, "c"}};
    struct Case {
        int nRow;
        std::uint64_t nSize;
        std::optional<std::uint32_t> collision;
    };
    const Case kCases[] = {
        {1, 0x100, std::nullopt},   // ends where row 2 starts
        {1, 0x101, 0x100U},         // one byte more, aligned up to 0x110
        {1, 0x10, std::nullopt},    // smaller
        {2, 0x100, std::nullopt},   // 0x100 + 0x100 = 0x200, row 3's start
        {2, 0xF1, std::nullopt},    // 0x1F1 aligns up to 0x200: fits
        {2, 0x101, 0x200U},
        {3, 0xFFFFFFFF, std::nullopt},  // the last row has nothing after it
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "row " << c.nRow << " size 0x" << std::hex << c.nSize);
        EXPECT_EQ(RowCollision(layout, c.nRow, c.nSize), c.collision);
    }
}

}  // namespace
}  // namespace corva
