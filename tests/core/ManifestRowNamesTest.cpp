#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/FileIo.h"
#include "core/files/FullPath.h"
#include "core/project/ManifestJson.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

// A row named by its full path is named from the manifest's folder only where the file lies in
// it or below it; a row the command line or a project named keeps its name.
TEST(ManifestRowNames, FullPathsAreNamedFromTheFolderTheyLieInOrBelow)
{
    test::CTempDir dir;
    const std::filesystem::path manifestFolder = dir.Path() / "out";
    std::filesystem::create_directories(manifestFolder / "bin");
    std::filesystem::create_directories(dir.Path() / "other");
    const auto full = [&](const std::filesystem::path& path) { return PortablePath(Utf8FromPath(path)); };
    struct Case {
        std::string strFile;
        bool bFullPath;
        std::string strNamed;
    };
    const Case kCases[] = {
        {full(manifestFolder / "rom.bin"), true, "rom.bin"},
        {full(manifestFolder / "bin" / "app.bin"), true, "bin/app.bin"},
        // A ".." would tie the manifest to the place it lies in now.
        {full(dir.Path() / "other" / "res.bin"), true, full(dir.Path() / "other" / "res.bin")},
        {full(dir.Path() / "top.bin"), true, full(dir.Path() / "top.bin")},
        {full(manifestFolder / "given.bin"), false, full(manifestFolder / "given.bin")},
    };
    BuildManifest manifest;
    std::set<int> fullPathRows;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        ManifestRow row;
        row.nRow = static_cast<int>(i) + 1;
        row.strFile = kCases[i].strFile;
        manifest.rows.push_back(row);
        if (kCases[i].bFullPath) {
            fullPathRows.insert(row.nRow);
        }
    }
    NameRowsFromFolder(manifest, Utf8FromPath(manifestFolder), fullPathRows);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(kCases[i].strNamed, manifest.rows[i].strFile) << kCases[i].strFile;
    }
}

}  // namespace
}  // namespace corva
