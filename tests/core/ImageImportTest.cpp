// The window's import of an image: rows to files, a project whose build is the image again, and
// every refusal said in Chinese with nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/base/InputError.h"
#include "core/base/Sha256.h"
#include "core/files/ByteSource.h"
#include "core/files/FileIo.h"
#include "core/image/RecordDecode.h"
#include "core/image/Manifest.h"
#include "core/project/ExtractToFolder.h"
#include "core/project/ImageExtract.h"
#include "core/project/ImageImport.h"
#include "core/project/ManifestJson.h"
#include "core/project/ProjectFile.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CTempDir;
using test::ReadAll;

// One build to be imported: sizes holds one entry per row file, in row order, and with picks which
// of the two files written beside the image is handed to the import. The two SYSINFO values are
// left empty where the case leaves them to the build's defaults.
struct ImportCase {
    const char* pszName;
    ChipPlatform platform;
    PackMode mode;
    std::optional<std::uint32_t> sysInfoAddr;
    std::optional<std::uint32_t> sysInfoGap;
    std::vector<std::size_t> sizes;
    enum class With { Manifest, Project } with;
};

// Builds the case's rows into dir/flash.bin, with its manifest and its project beside it.
struct BuiltImage {
    // The choices stay here after the build, so a test can compare a written row with its source
    // file, or change a copy of them into a project that no longer fits the image.
    std::string strImage;
    std::string strManifest;
    std::string strProject;
    BuildChoices choices;
};

BuiltImage Build(const CTempDir& dir, const ImportCase& c)
{
    BuiltImage built;
    BuildChoices& choices = built.choices;
    choices.platform = c.platform;
    choices.mode = c.mode;
    choices.sysInfoAddr = c.sysInfoAddr;
    choices.sysInfoGap = c.sysInfoGap;
    std::filesystem::create_directories(dir.Path() / "in");
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        choices.files.push_back(test::MakeFile(dir.File("in/file" + std::to_string(i + 1) + ".bin"), c.sizes[i],
                                               0x11223344 + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 7)));
    }
    built.strImage = choices.strOutput = dir.File("in/flash.bin");
    BuildManifest manifest;
    const RebuildOutcome outcome = Rebuild(choices, {}, nullptr, &manifest);
    EXPECT_TRUE(outcome.bBuilt) << outcome.failure.strChinese;
    built.strManifest = dir.File("in/flash.json");
    EXPECT_TRUE(WriteManifestFile(built.strManifest, manifest));
    built.strProject = dir.File("in/release.json");
    EXPECT_TRUE(SaveProjectFile(built.strProject, choices));
    return built;
}

// Other tests take the R260 project case by its index, as kCases[2], and rely on its five rows and
// its SYSINFO address 0x10000 and gap 0x1000. A case inserted ahead of it, or a change to those
// values, breaks them.
const ImportCase kCases[] = {
    {"R200 from its project", ChipPlatform::R200, PackMode::Normal, std::nullopt, std::nullopt, {0x1234, 0x10, 0x3F000},
     ImportCase::With::Project},
    {"R220 from its manifest", ChipPlatform::R220, PackMode::Normal, std::nullopt, std::nullopt, {0x1800, 0x900, 0x20},
     ImportCase::With::Manifest},
    {"R260 from its project", ChipPlatform::R260, PackMode::Normal, 0x10000, 0x1000, {0x8000, 0x300, 0x301, 0x40, 0x41},
     ImportCase::With::Project},
    {"R260 CPU only from its manifest", ChipPlatform::R260, PackMode::CpuOnly, 0x4000, 0x800, {0x1000, 0x200, 0x33},
     ImportCase::With::Manifest},
};

// The project the import writes builds the image again, byte for byte, by a build of its own.
TEST(ImageImport, TheProjectWrittenBuildsTheImageAgain)
{
    for (const ImportCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CTempDir dir;
        const BuiltImage built = Build(dir, c);
        const std::string strFolder = dir.File("out");
        const std::string strWith = c.with == ImportCase::With::Manifest ? built.strManifest : built.strProject;

        // The settings are left empty here: the layout has to come from the manifest or project
        // that goes with the image.
        const ImageImportReport report = ImportImageFile(built.strImage, strWith, {}, strFolder);

        // A fatal check ends the whole test, so the cases after a failing one do not run. The next
        // check also guards the dereferences of report.project below.
        ASSERT_EQ(report.strError, "");
        ASSERT_TRUE(report.project);
        // Compared as paths and not as text, so a separator written the other way does not count
        // as a difference.
        EXPECT_EQ(PathFromUtf8(*report.project), PathFromUtf8(strFolder) / "project.json");
        EXPECT_EQ(report.lines.back(), FormatText(texts::kFmtImportDone, ShownText(built.strImage).c_str(),
                                                  ShownText(strFolder).c_str(), ShownText(*report.project).c_str()));
        // The set must match exactly, so a leftover file fails as surely as a missing one. Three
        // sizes give file1.bin, file2.bin, file3.bin and project.json: rows get back their source
        // names, not the row1.bin kind.
        std::set<std::string> expectedNames = {"project.json"};
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            expectedNames.insert("file" + std::to_string(i + 1) + ".bin");
        }
        EXPECT_EQ(test::FolderNames(strFolder), expectedNames);

        BuildChoices again = ChoicesFromProject(LoadProjectFile(*report.project));
        // The project brings its own output path. Replacing it keeps the second build apart from
        // the first image, so the comparison below is between two separate files.
        again.strOutput = dir.File("again.bin");
        ASSERT_TRUE(Rebuild(again, {}, nullptr, nullptr).bBuilt);
        EXPECT_TRUE(ReadAll(again.strOutput) == ReadAll(built.strImage));
    }
}

// Describes the same SYSINFO place as kCases[2]. Nothing but the equal values ties the two
// together, so change them together.
RecordSettings R260Settings()
{
    RecordSettings settings;
    settings.platform = ChipPlatform::R260;
    settings.nSysInfoAddr = 0x10000;
    settings.nSysInfoGap = 0x1000;
    return settings;
}

// Without a manifest or project, an R260 image's SYSINFO block places rows 2 to 5 but not row 1:
// those are written, no project is, and the report says why.
TEST(ImageImport, WithoutALayoutOnlyTheRowsTheImageRecordsAreWritten)
{
    const CTempDir dir;
    const BuiltImage built = Build(dir, kCases[2]);
    const ImageImportReport report = ImportImageFile(built.strImage, std::nullopt, R260Settings(), dir.File("out"));

    // The error is set although row files were written: this outcome is a partial import, unlike
    // the refusals tested further down, which leave no row files.
    EXPECT_EQ(report.strError, texts::kImportRowsUnknown);
    EXPECT_FALSE(report.project);
    EXPECT_EQ(test::FolderNames(dir.File("out")), (std::set<std::string>{"row2.bin", "row3.bin", "row4.bin", "row5.bin"}));
    // With no names to go by, rows are called by number from 1, so row3.bin is compared with the
    // source at index 2, the one of 0x301 bytes.
    EXPECT_TRUE(ReadAll(dir.File("out/row3.bin")) == ReadAll(built.choices.files[2]));
}

// An R220 image's loader header gives row 2's offset alone (its CRC holding as the build lays it):
// the report names the record in the window's words, with what it gave.
TEST(ImageImport, ARowARecordOnlyPartlyPlacesIsNamedWithTheRecordInChinese)
{
    const CTempDir dir;
    const BuiltImage built = Build(dir, kCases[1]);
    const ImageImportReport report =
        ImportImageFile(built.strImage, std::nullopt, RecordSettings{ChipPlatform::R220, PackMode::Normal, 0, 0}, dir.File("out"));
    EXPECT_EQ(report.strError, texts::kImportNothingPlaced);
    const std::string strLine = FormatText(texts::kFmtImportOffsetOnly, 2, "Loader 头", 0x1800U);
    EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), strLine), report.lines.end())
        << testing::PrintToString(report.lines);
}

// Gives the loader's own message for a file it must reject, so the expected text follows the
// loader's wording. Should the load succeed, the returned words end up in the expected error and
// make the comparison fail.
std::string ChineseProjectError(const std::string& strPath)
{
    try {
        LoadProjectFile(strPath);
    } catch (const CInputError& error) {
        return error.Message(Language::Chinese);
    }
    return "no error";
}

// What one refusal case imports, and the report's error it expects.
struct Attempt {
    // An empty with means that neither manifest nor project is given. The error is compared whole,
    // with its paths and numbers, not just by its kind.
    std::string strImage;
    std::optional<std::string> with;
    std::string strFolder;
    std::string strError;
};

// The image with choices saved beside it as dir/pszName, a project whose build is nLayoutLength
// bytes long: not the image's length, so refused.
Attempt ProjectOfOtherLength(const CTempDir& dir, const BuiltImage& built, const BuildChoices& choices,
                             const char* pszName, unsigned long long nLayoutLength)
{
    const std::string strWith = dir.File(pszName);
    EXPECT_TRUE(SaveProjectFile(strWith, choices));
    // The message counts the image without its last 4 bytes. That matches nLayoutLength, which is
    // where the last row ends.
    const auto nImage = static_cast<unsigned long long>(ReadAll(built.strImage).size() - 4);
    return Attempt{built.strImage, strWith, dir.File("out"),
                   FormatText(texts::kFmtImportProjectLength, ShownText(strWith).c_str(), nLayoutLength,
                              ShownText(built.strImage).c_str(), nImage)};
}

// Each refusal names its reason in Chinese and leaves the folders as they were.
TEST(ImageImport, RefusalsSayWhyAndLeaveNoFiles)
{
    struct Refusal {
        const char* pszName;
        Attempt (*prepare)(const CTempDir& dir, const BuiltImage& built);
    };
    const Refusal kRefusals[] = {
        {"no image there",
         [](const CTempDir& dir, const BuiltImage& built) {
             const std::string strImage = dir.File("missing.bin");
             return Attempt{strImage, built.strManifest, dir.File("out"),
                            FormatText(texts::kFmtCheckImageUnreadable, ShownText(strImage).c_str())};
         }},
        {"the manifest of another image",
         [](const CTempDir& dir, const BuiltImage& built) {
             std::vector<std::uint8_t> bytes = ReadAll(built.strImage);
             const auto nLength = static_cast<unsigned long long>(bytes.size());
             bytes.resize(bytes.size() + 4, 0xFF);
             const std::string strImage = test::WriteFile(dir.File("longer.bin"), bytes);
             return Attempt{strImage, built.strManifest, dir.File("out"),
                            FormatText(texts::kFmtImportManifestMismatch, ShownText(built.strManifest).c_str(),
                                       ShownText(strImage).c_str(), nLength + 4, nLength)};
         }},
        {"the manifest of an image with another SHA-256",
         [](const CTempDir& dir, const BuiltImage& built) {
             std::vector<std::uint8_t> bytes = ReadAll(built.strImage);
             bytes[bytes.size() - 5] ^= 0xFF;  // the last row's last byte, before the checksum
             const std::string strImage = test::WriteFile(dir.File("changed.bin"), bytes);
             CSha256 sha256;
             sha256.Update(bytes.data(), bytes.size());
             const nlohmann::json manifest = nlohmann::json::parse(ReadAll(built.strManifest));
             return Attempt{strImage, built.strManifest, dir.File("out"),
                            FormatText(texts::kFmtImportManifestShaMismatch, ShownText(built.strManifest).c_str(),
                                       ShownText(strImage).c_str(), static_cast<unsigned long long>(bytes.size()),
                                       HexText(sha256.Final()).c_str(), manifest["image"]["sha256"].get<std::string>().c_str())};
         }},
        {"a manifest with a row past the image's end",
         [](const CTempDir& dir, const BuiltImage& built) {
             nlohmann::json manifest = nlohmann::json::parse(ReadAll(built.strManifest));
             manifest["rows"][2]["offset"] = 0x7FFFFFF0;
             const std::string strText = manifest.dump();
             const std::string strWith = test::WriteFile(dir.File("past.json"), std::vector<std::uint8_t>(strText.begin(), strText.end()));
             const auto dwSize = manifest["rows"][2]["size"].get<std::uint32_t>();
             return Attempt{built.strImage, strWith, dir.File("out"),
                            FormatText(texts::kFmtImportManifestRowPastEnd, ShownText(strWith).c_str(), 3, 0x7FFFFFF0U, dwSize,
                                       0x7FFFFFF0ULL + dwSize, ShownText(built.strImage).c_str(),
                                       static_cast<unsigned long long>(ReadAll(built.strImage).size() - 4))};
         }},
        {"a file neither manifest nor project, its error in Chinese",
         [](const CTempDir& dir, const BuiltImage& built) {
             const std::string strWith = test::WriteFile(dir.File("broken.json"), {'{', '\n', '"', 'p'});
             return Attempt{built.strImage, strWith, dir.File("out"),
                            FormatText(texts::kFmtCheckWithUnreadable, ShownText(strWith).c_str(),
                                       ChineseProjectError(strWith).c_str())};
         }},
        {"a project of another image",
         [](const CTempDir& dir, const BuiltImage& built) {
             BuildChoices choices = built.choices;
             choices.files.pop_back();
             const FileEntry last = ReplayLayout(choices).layout->rows.back().entry;
             return ProjectOfOtherLength(dir, built, choices, "shorter.json",
                                         static_cast<unsigned long long>(last.dwOffset) + last.dwSize);
         }},
        {"a project of no rows",
         [](const CTempDir& dir, const BuiltImage& built) {
             BuildChoices choices = built.choices;
             choices.files.clear();
             return ProjectOfOtherLength(dir, built, choices, "empty.json", 0);
         }},
        {"an image that fails inspect",
         [](const CTempDir& dir, const BuiltImage& built) {
             std::vector<std::uint8_t> bytes = ReadAll(built.strImage);
             bytes[0x10000 + 8] ^= 0x01;  // inside the first SYSINFO block copy
             const std::string strImage = test::WriteFile(dir.File("damaged.bin"), bytes);
             CFileByteSource image;
             EXPECT_TRUE(image.Open(strImage));
             const InspectResult inspect = InspectImage(image, R260Settings());
             const auto nFailed = static_cast<std::size_t>(std::count_if(
                 inspect.checks.begin(), inspect.checks.end(), [](const InspectCheck& check) { return !check.bPassed; }));
             EXPECT_GT(nFailed, 0U);
             return Attempt{strImage, built.strProject, dir.File("out"),
                            FormatText(texts::kFmtImportInspectFailed, ShownText(strImage).c_str(), nFailed,
                                       inspect.checks.size())};
         }},
        {"a row file that would replace the image",
         [](const CTempDir& dir, const BuiltImage& built) {
             // Row 2 of the image's own records is written as row2.bin, the image's own name.
             const std::string strImage = Utf8FromPath(PathFromUtf8(dir.File("in")) / "row2.bin");
             std::filesystem::rename(built.strImage, strImage);
             return Attempt{strImage, std::nullopt, dir.File("in"),
                            FormatText(texts::kFmtImportRowIsInput, ShownText(strImage).c_str())};
         }},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.pszName);
        const CTempDir dir;
        const BuiltImage built = Build(dir, kCases[2]);
        const Attempt attempt = r.prepare(dir, built);
        const std::set<std::string> before = test::FolderNames(dir.File("in"));

        const ImageImportReport report = ImportImageFile(attempt.strImage, attempt.with, R260Settings(), attempt.strFolder);

        EXPECT_FALSE(report.project);
        EXPECT_EQ(report.strError, attempt.strError);
        EXPECT_EQ(test::FolderNames(dir.File("in")), before);
        EXPECT_FALSE(std::filesystem::exists(dir.File("out")) && !test::FolderNames(dir.File("out")).empty());
    }
}

// A name the import would write, already taken before it runs; or none.
enum class Taken { None, UserFile, InputByOtherName, LinkToOutside, UserProject, ManifestAsProject, ProjectRowsFolder };

// The window's import never replaces a file: each name already taken is refused with its name, and
// with a full disk after two rows are written too, every file around is as it was afterwards and
// no file or folder the import made is left.
TEST(ImageImport, NamesAlreadyThereAreNeverLost)
{
    struct Case {
        const char* pszName;
        Taken taken;
        const char* pszFormat;
        std::vector<const char*> names;  // refused, in the folder
    };
    const Case kTaken[] = {
        {"a user's file", Taken::UserFile, texts::kFmtImportNamesTaken, {"file1.bin"}},
        {"the image by a hard link", Taken::InputByOtherName, texts::kFmtImportRowIsInput, {"file2.bin"}},
        {"a link to a file outside", Taken::LinkToOutside, texts::kFmtImportNamesTaken, {"file1.bin"}},
        {"a user's project.json", Taken::UserProject, texts::kFmtImportNamesTaken, {"project.json"}},
        {"the manifest imported with, as project.json", Taken::ManifestAsProject, texts::kFmtImportRowIsInput, {"project.json"}},
        {"the project's own rows, imported into their folder", Taken::ProjectRowsFolder, texts::kFmtImportRowIsInput,
         {"file1.bin", "file2.bin", "file3.bin"}},
        {"nothing: only the full disk", Taken::None, texts::kFmtImportRowNotWritten, {"file3.bin"}},
    };
    for (const Case& c : kTaken) {
        for (const bool bFullDisk : {false, true}) {
            if (c.taken == Taken::None && !bFullDisk) {
                continue;
            }
            SCOPED_TRACE(std::string(c.pszName) + (bFullDisk ? ", full disk after two rows" : ""));
            const CTempDir dir;
            const BuiltImage built = Build(dir, kCases[0]);
            std::string strFolder = dir.File("out");
            std::string strWith = built.strProject;
            const std::filesystem::path folder = PathFromUtf8(strFolder);
            std::error_code ec;
            if (c.taken != Taken::None && c.taken != Taken::ProjectRowsFolder) {
                std::filesystem::create_directory(folder);
            }
            switch (c.taken) {
            case Taken::UserFile:
                test::MakeFile(Utf8FromPath(folder / "file1.bin"), 0x99, 0x5A5A5A5A);
                break;
            case Taken::InputByOtherName:
                std::filesystem::create_hard_link(PathFromUtf8(built.strImage), folder / "file2.bin", ec);
                break;
            case Taken::LinkToOutside:
                std::filesystem::create_symlink(PathFromUtf8(test::MakeFile(dir.File("outside.bin"), 0x20, 1)), folder / "file1.bin", ec);
                break;
            case Taken::UserProject:
                test::WriteFile(Utf8FromPath(folder / "project.json"), {'{', '}'});
                break;
            case Taken::ManifestAsProject:
                strWith = Utf8FromPath(folder / "project.json");
                std::filesystem::copy_file(PathFromUtf8(built.strManifest), PathFromUtf8(strWith), ec);
                break;
            case Taken::ProjectRowsFolder:
                strFolder = dir.File("in");
                break;
            case Taken::None:
                break;
            }
            if (ec) {
                continue;  // no links for this user on this system
            }
            std::string strNames;
            for (const char* pszName : c.names) {
                strNames += (strNames.empty() ? "" : ", ") + ShownText(Utf8FromPath(PathFromUtf8(strFolder) / pszName));
            }
            const std::map<std::string, std::string> before = test::FolderSnapshot(dir.Path());

            std::optional<test::CFileSizeLimit> limit;
            if (bFullDisk) {
                limit.emplace(0x2000);  // rows 1 and 2 fit, row 3 does not
            }
            const ImageImportReport report = ImportImageFile(built.strImage, strWith, {}, strFolder);
            limit.reset();

            EXPECT_FALSE(report.project);
            EXPECT_EQ(report.strError, FormatText(c.pszFormat, strNames.c_str()));
            EXPECT_TRUE(test::FolderSnapshot(dir.Path()) == before);
        }
    }
}

// Told to replace the files there, the extract still replaces none until every file is ready: a
// full disk at row 3 leaves the user's row file and project as they were.
TEST(ImageImport, OverwriteReplacesOnlyOnceEveryFileIsReady)
{
    for (const bool bFullDisk : {true, false}) {
        SCOPED_TRACE(bFullDisk ? "full disk after two rows" : "room for all");
        const CTempDir dir;
        const BuiltImage built = Build(dir, kCases[0]);
        const std::filesystem::path folder = dir.Path() / "out";
        std::filesystem::create_directory(folder);
        test::MakeFile(Utf8FromPath(folder / "file1.bin"), 0x99, 0x5A5A5A5A);
        test::WriteFile(Utf8FromPath(folder / "project.json"), {'{', '}'});
        const std::map<std::string, std::string> before = test::FolderSnapshot(dir.Path());
        CFileByteSource image;
        ASSERT_TRUE(image.Open(built.strImage));
        const ManifestFile manifest = ReadManifestFile(built.strManifest);
        ASSERT_EQ(manifest.error, ManifestFileError::None);
        LayoutReading reading = KnownLayoutOfManifest(manifest.manifest, image);
        ASSERT_EQ(reading.mismatch, LayoutMismatch::None);
        const ExtractRequest request{folder, {built.strImage, built.strManifest}, false, texts::kExtractRowFileFormat,
                                     texts::kExtractProjectName, texts::kFmtCheckRow, true};

        std::optional<test::CFileSizeLimit> limit;
        if (bFullDisk) {
            limit.emplace(0x2000);
        }
        const ExtractOutcome outcome = ExtractToFolder(reading.known, image, request);
        limit.reset();

        if (bFullDisk) {
            EXPECT_EQ(outcome.stop, ExtractStop::RowFileNotWritten);
            EXPECT_EQ(PathFromUtf8(outcome.strPath), folder / "file3.bin");
            EXPECT_TRUE(test::FolderSnapshot(dir.Path()) == before);
            continue;
        }
        ASSERT_EQ(outcome.stop, ExtractStop::None);
        EXPECT_TRUE(outcome.bProjectWritten);
        EXPECT_TRUE(ReadAll(Utf8FromPath(folder / "file1.bin")) == ReadAll(built.choices.files[0]));
        EXPECT_EQ(test::FolderNames(folder), (std::set<std::string>{"file1.bin", "file2.bin", "file3.bin", "project.json"}));
    }
}

}  // namespace
}  // namespace corva
