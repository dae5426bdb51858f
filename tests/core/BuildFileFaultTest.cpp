#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/ByteSource.h"
#include "core/image/RecordDecode.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TestSupport.h"

// Real files that fail a build in each of the roles a build reads them in: row 1, the fastboot
// file and the R200 update file. Every build is made over an earlier image, which a failed build
// must leave as it was, with no temporary file beside it.

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CDialogHarness;
using test::CFileSizeLimit;
using test::CTempDir;
using test::PatternBytes;
using test::ReadAll;
using test::WordAt;
using test::WriteFile;

using Bytes = std::vector<std::uint8_t>;

enum class Role { Row1R200, Row1R220, Row1R260, Fastboot, Update };

const char* RoleName(Role role)
{
    switch (role) {
    case Role::Row1R200:
        return "row 1 on R200";
    case Role::Row1R220:
        return "row 1 on R220";
    case Role::Row1R260:
        return "row 1 on R260 with a fastboot file";
    case Role::Fastboot:
        return "fastboot file";
    case Role::Update:
        return "R200 update file";
    }
    return "";
}

// The SYSINFO records of the R200 builds lie at 0x1000 and 0x1100, inside their images.
constexpr std::uint32_t kR200SysInfoAddr = 0x1000;
constexpr std::uint32_t kR200SysInfoGap = 0x100;
constexpr std::size_t kBurnImageCopyAt = 4096;

// Bytes of a file in a role: the update file begins with "UPDF" as far as it has room, a row 1
// with room for the BurnImage copy carries it at 4096.
Bytes RoleBytes(Role role, std::size_t nSize)
{
    Bytes bytes = PatternBytes(nSize, static_cast<std::uint32_t>(nSize) + 7);
    if (role == Role::Update && nSize > 0) {
        std::copy_n("UPDF", std::min<std::size_t>(nSize, 4), bytes.begin());
    }
    if (role == Role::Row1R260 && nSize >= kBurnImageCopyAt + 32) {
        std::memcpy(bytes.data() + kBurnImageCopyAt, bytes.data(), 32);
    }
    return bytes;
}

// The word at nPos as far as the file has its bytes; a fresh dialog holds 0 in the others.
std::uint32_t AvailableWord(const Bytes& bytes, std::size_t nPos)
{
    std::uint32_t dwWord = 0;
    if (nPos < bytes.size()) {
        std::memcpy(&dwWord, bytes.data() + nPos, std::min<std::size_t>(4, bytes.size() - nPos));
    }
    return dwWord;
}

struct CFaultWorld {
    CTempDir dir;
    CDialogHarness h;
    fs::path outFolder = dir.Path() / "out";
    std::string strOut = Utf8FromPath(outFolder / "flash.bin");
    const Bytes earlier = {'o', 'l', 'd'};
    std::string strRolePath;
    Bytes roleBytes;

    CFaultWorld() { fs::create_directory(outFolder); }

    std::string Plain(const std::string& strName, std::size_t nSize)
    {
        return WriteFile(dir.File(strName), PatternBytes(nSize, static_cast<std::uint32_t>(std::hash<std::string>{}(strName))));
    }

    // Loads a build that needs the role's file and otherwise succeeds; the earlier image is in place.
    void Load(Role role, const Bytes& bytes)
    {
        roleBytes = bytes;
        strRolePath = WriteFile(dir.File("role.bin"), bytes);
        switch (role) {
        case Role::Row1R200:
        case Role::Update:
            h.Configure(ChipPlatform::R200, PackMode::Normal, FormatHexText(kR200SysInfoAddr), FormatHexText(kR200SysInfoGap));
            ASSERT_TRUE(h.Open(0, role == Role::Update ? Plain("row1.bin", 0x100) : strRolePath));
            ASSERT_TRUE(h.AddAndOpen(Plain("row2.bin", 0x1200)));
            if (role == Role::Update) {
                ASSERT_TRUE(h.AddAndOpen(strRolePath));
            }
            break;
        case Role::Row1R220:
            h.Configure(ChipPlatform::R220, PackMode::Normal);
            ASSERT_TRUE(h.Open(0, strRolePath));
            ASSERT_TRUE(h.AddAndOpen(Plain("row2.bin", 0x1100)));
            break;
        case Role::Row1R260:
        case Role::Fastboot:
            h.Configure(ChipPlatform::R260, PackMode::McuOnly);
            ASSERT_TRUE(h.Open(0, role == Role::Fastboot ? WriteFile(dir.File("image.bin"), RoleBytes(Role::Row1R260, 4128))
                                                         : strRolePath));
            ASSERT_TRUE(h.ImportFastboot(role == Role::Fastboot ? strRolePath : Plain("fastboot.bin", 0x40)));
            break;
        }
        ASSERT_TRUE(h.wnd.Messages().empty()) << h.wnd.Messages().front();
        WriteFile(strOut, earlier);
    }

    void Build()
    {
        h.wnd.QueueFileDialogAnswer(strOut);
        ASSERT_TRUE(h.wnd.Click(IDC_BTN_OUTPUT));
    }

    std::set<std::string> OutFolderNames() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(outFolder)) {
            names.insert(Utf8FromPath(entry.path().filename()));
        }
        return names;
    }

    void ExpectFailed(const std::string& strMessage)
    {
        EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{strMessage});
        EXPECT_EQ(OutFolderNames(), std::set<std::string>{"flash.bin"});
        EXPECT_EQ(ReadAll(strOut), earlier);
    }

    // The success box alone, and an image of the stated length whose records all check out.
    Bytes ExpectWritten()
    {
        EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
        EXPECT_EQ(OutFolderNames(), std::set<std::string>{"flash.bin"});
        const bool bR260 = h.logic.CurrentPlatform() == ChipPlatform::R260;
        const Bytes image = ReadAll(strOut);
        EXPECT_EQ(image.size(), h.St().m_hdr.dwImageLen + (bR260 ? 4U : 0U));
        const InspectSettings settings = {h.logic.CurrentPlatform(), h.logic.CurrentPackMode(), h.St().m_nSysInfoAddr,
                                          h.St().m_nSysInfoGap};
        const InspectResult result = InspectImage(CMemoryByteSource(image), settings);
        for (const InspectCheck& check : result.checks) {
            EXPECT_TRUE(check.bPassed) << check.strSubject << ": " << check.strName << ": " << check.strDetail;
        }
        return image;
    }
};

// What a build reads of the role's file, checked in the image it wrote.
void ExpectRoleBytesInImage(Role role, const CFaultWorld& w, const Bytes& image)
{
    const Bytes& file = w.roleBytes;
    switch (role) {
    case Role::Row1R200: {
        // Row 1 covers the header; the SYSINFO records are laid over it from 0x1000 on.
        const std::size_t nVisible = std::min<std::size_t>(file.size(), kR200SysInfoAddr);
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(nVisible), image.begin()));
        EXPECT_EQ(w.h.logic.State().Entry(0).dwLeadWord, AvailableWord(file, 0));
        break;
    }
    case Role::Row1R220:
        for (std::size_t n = 0; n < 32; ++n) {
            EXPECT_EQ(image[n], n < file.size() ? file[n] : 0xFF) << "loader head byte " << n;
        }
        break;
    case Role::Row1R260:
        // Bytes 16 to 31 of the header and of its copy are rewritten.
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 16, image.begin()));
        EXPECT_TRUE(std::equal(file.begin() + 32, file.begin() + kBurnImageCopyAt, image.begin() + 32));
        break;
    case Role::Fastboot:
        for (const std::size_t nAt : {std::size_t{0}, kBurnImageCopyAt}) {
            EXPECT_EQ(WordAt(image, nAt + 20), AvailableWord(file, 28)) << "fastboot word 28 at " << nAt;
            EXPECT_EQ(WordAt(image, nAt + 24), AvailableWord(file, 32)) << "fastboot word 32 at " << nAt;
        }
        break;
    case Role::Update: {
        // Without "UPDF" in full the file is no update file, and the fields are 0.
        const bool bUpdate = file.size() >= 4;
        for (const std::uint32_t nAt : {kR200SysInfoAddr, kR200SysInfoAddr + kR200SysInfoGap}) {
            EXPECT_EQ(WordAt(image, nAt), bUpdate ? AvailableWord(file, 12) : 0U) << "update word 12 at " << nAt;
            EXPECT_EQ(WordAt(image, nAt + 20), bUpdate ? AvailableWord(file, 32) : 0U) << "update word 32 at " << nAt;
            EXPECT_EQ(WordAt(image, nAt + 24), bUpdate ? w.h.logic.State().Entry(2).dwOffset : 0U) << "update offset at " << nAt;
        }
        break;
    }
    }
}

constexpr Role kRoles[] = {Role::Row1R200, Role::Row1R220, Role::Row1R260, Role::Fastboot, Role::Update};

TEST(BuildFileFaultTest, BoundarySizesInEveryRoleBuildOrFailCleanly)
{
    // A BurnImage header needs 4128 bytes of row 1: 32 at 0 and their copy at 4096.
    for (const Role role : kRoles) {
        for (const std::size_t nSize : {0, 1, 3, 4, 35, 36, 4127, 4128}) {
            SCOPED_TRACE(::testing::Message() << RoleName(role) << ", " << nSize << " bytes");
            CFaultWorld w;
            w.Load(role, RoleBytes(role, nSize));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            w.Build();
            if (role == Role::Row1R260 && nSize < kBurnImageCopyAt + 32) {
                w.ExpectFailed(texts::kMsgBurnImageInvalid);
            } else {
                ExpectRoleBytesInImage(role, w, w.ExpectWritten());
            }
        }
    }
}

struct FileChange {
    const char* pszName;
    std::function<void(const std::string&)> apply;
    // The message for the role's file at strPath that had nSize bytes when it was loaded.
    std::function<std::string(const std::string&, std::uint32_t)> message;
};

std::string OpenFailedText(const std::string& strPath, std::uint32_t)
{
    return FormatText(texts::kFmtRowFileOpenFailed, strPath.c_str());
}

// Something is there under the name, but no file that can be read.
std::string UnreadableText(const std::string& strPath, std::uint32_t)
{
    return FormatText(texts::kFmtReadFailed, strPath.c_str());
}

std::vector<FileChange> FileChanges()
{
    std::vector<FileChange> changes = {
        {"deleted", [](const std::string& strPath) { fs::remove(PathFromUtf8(strPath)); }, OpenFailedText},
        {"cut to half its length",
         [](const std::string& strPath) {
             const fs::path path = PathFromUtf8(strPath);
             fs::resize_file(path, fs::file_size(path) / 2);
         },
         [](const std::string& strPath, std::uint32_t nSize) { return FormatText(texts::kFmtRowFileShort, strPath.c_str(), nSize); }},
        {"replaced by a folder",
         [](const std::string& strPath) {
             fs::remove(PathFromUtf8(strPath));
             fs::create_directory(PathFromUtf8(strPath));
         },
         UnreadableText},
    };
    // Opening a pipe for reading would wait for a writer that never comes. Windows keeps its pipes
    // out of folders, so a row file cannot become one there.
    if (test::NamedPipesLiveInFolders()) {
        changes.push_back({"replaced by a named pipe",
                           [](const std::string& strPath) {
                               fs::remove(PathFromUtf8(strPath));
                               ASSERT_TRUE(test::MakeNamedPipe(strPath));
                           },
                           UnreadableText});
    }
    return changes;
}

TEST(BuildFileFaultTest, FileChangedBetweenLoadAndBuildEndsTheBuildWithItsMessage)
{
    for (const Role role : kRoles) {
        for (const FileChange& change : FileChanges()) {
            SCOPED_TRACE(std::string(RoleName(role)) + " " + change.pszName);
            CFaultWorld w;
            w.Load(role, RoleBytes(role, 4128));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            change.apply(w.strRolePath);
            w.Build();
            w.ExpectFailed(change.message(w.strRolePath, 4128));
        }
    }
}

TEST(BuildFileFaultTest, NamedPipeChosenAsARowIsRefusedAtLoad)
{
    CTempDir dir;
    CDialogHarness h;
    const std::string strPipe = dir.File("pipe.bin");
    if (!test::NamedPipesLiveInFolders()) {
        GTEST_SKIP() << "Windows has no named pipes in folders: a row path cannot name one";
    }
    ASSERT_TRUE(test::MakeNamedPipe(strPipe));
    ASSERT_TRUE(h.Open(0, strPipe));
    EXPECT_EQ(h.wnd.Messages(), std::vector<std::string>{FormatText(texts::kFmtReadFailed, "pipe.bin")});
    EXPECT_EQ(h.Text(kRowPathIds[0]), "");
}

// An input file named as the output, by its own name or another one, is refused before the image
// is made, whatever role it has; the input stays as it was.
TEST(BuildFileFaultTest, OutputThatIsOneOfTheInputsIsRefused)
{
    struct Case {
        const char* pszName;
        std::function<std::string(const std::string&, const fs::path&)> outputFor;  // from the input's path and a free folder
    };
    const Case kCases[] = {
        {"the same name", [](const std::string& strInput, const fs::path&) { return strInput; }},
        {"a symbolic link to it",
         [](const std::string& strInput, const fs::path& folder) {
             fs::create_symlink(strInput, folder / "link.bin");
             return (folder / "link.bin").string();
         }},
        {"a hard link to it",
         [](const std::string& strInput, const fs::path& folder) {
             fs::create_hard_link(strInput, folder / "hard.bin");
             return (folder / "hard.bin").string();
         }},
    };
    for (const Role role : {Role::Row1R200, Role::Fastboot, Role::Update}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(RoleName(role)) + ", " + c.pszName);
            CFaultWorld w;
            w.Load(role, RoleBytes(role, 4128));
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            std::string strOutput;
            try {
                strOutput = c.outputFor(w.strRolePath, w.outFolder);
            } catch (const fs::filesystem_error& error) {
                std::printf("skipped: %s: %s\n", c.pszName, error.what());  // links need a privilege on Windows
                continue;
            }
            const Bytes input = ReadAll(w.strRolePath);
            w.h.wnd.QueueFileDialogAnswer(strOutput);
            ASSERT_TRUE(w.h.wnd.Click(IDC_BTN_OUTPUT));
            EXPECT_EQ(w.h.wnd.Messages(), std::vector<std::string>{FormatText(texts::kFmtOutputIsInput, strOutput.c_str())});
            EXPECT_EQ(ReadAll(w.strRolePath), input);
            EXPECT_TRUE(fs::exists(w.strRolePath));
            EXPECT_EQ(w.OutFolderNames().count("flash.bin"), 1U);
            EXPECT_EQ(w.OutFolderNames().size(), fs::path(strOutput).parent_path() == w.outFolder ? 2U : 1U);
        }
    }
}

// The temporary file beside the output must not need a longer name than the output itself; a
// long name of multi-byte characters is shortened between characters.
TEST(BuildFileFaultTest, OutputWithTheLongestNameAFolderTakes)
{
    CTempDir probe;
    const std::size_t nNameMax = test::LongestFileName(probe.Path());
    ASSERT_GT(nNameMax, 8U);
    const std::size_t nStem = nNameMax - 4;
    std::string strWide = "n";
    while (strWide.size() + 3 <= nStem) {
        strWide += "镜";
    }
    for (const std::string& strStem : {std::string(nStem, 'n'), strWide}) {
        SCOPED_TRACE(strStem);
        CFaultWorld w;
        w.Load(Role::Row1R200, RoleBytes(Role::Row1R200, 0x100));
        w.strOut = Utf8FromPath(w.outFolder / PathFromUtf8(strStem + ".bin"));
        w.Build();
        EXPECT_EQ(w.h.wnd.Messages(), std::vector<std::string>{texts::kMsgOutputDone});
        EXPECT_EQ(ReadAll(w.strOut).size(), w.h.St().m_hdr.dwImageLen);
        EXPECT_EQ(w.OutFolderNames(), (std::set<std::string>{"flash.bin", strStem + ".bin"}));
    }
}

// Writes that stop at every point of the file: before the first byte, inside the image, right
// before the R260 checksum, inside it, and with room for everything.
TEST(BuildFileFaultTest, WriteStoppedPartWayKeepsTheEarlierImage)
{
    struct Case {
        Role role;
        std::int64_t nLimitFromEnd;  // the file-size limit, relative to the length of the whole file
    };
    const Case kCases[] = {
        {Role::Row1R200, -0x1000000}, {Role::Row1R200, -1}, {Role::Row1R200, 0},
        {Role::Fastboot, -5},         {Role::Fastboot, -4}, {Role::Fastboot, -1}, {Role::Fastboot, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << RoleName(c.role) << ", limit " << c.nLimitFromEnd << " from the end");
        CFaultWorld w;
        w.Load(c.role, RoleBytes(c.role, 4128));
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const bool bR260 = c.role == Role::Fastboot;
        const std::int64_t nFileLength = w.h.St().RowEnd(1) + (bR260 ? 4 : 0);
        {
            const CFileSizeLimit limit(static_cast<std::uint64_t>(std::max<std::int64_t>(0, nFileLength + c.nLimitFromEnd)));
            w.Build();
        }
        if (c.nLimitFromEnd >= 0) {
            w.ExpectWritten();
        } else {
            w.ExpectFailed(FormatText(texts::kFmtOutputWriteFailed, w.strOut.c_str()));
        }
    }
}

}  // namespace
}  // namespace corva
