#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"
#include "core/files/OsFile.h"
#include "tests/support/TestSupport.h"

// Last: its macros would rename the dialog's control ids.
#include <windows.h>

// What a build may replace on Windows, and what it leaves behind when it cannot: device names,
// files other programs hold open, links, kept attributes and paths of any length and form.

namespace corva {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;
using test::FolderNames;
using test::ReadAll;
using test::WriteFile;

using Bytes = std::vector<std::uint8_t>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kImage = {'i', 'm', 'a', 'g', 'e'};

// Creates, writes and commits; false at the first step that fails.
bool WriteImage(CReplacingOutputFile& out, const std::string& strTarget)
{
    return out.Create(strTarget) && out.Write(kImage.data(), kImage.size()) && out.Commit();
}

// A handle as a program that reads a file, and shares neither writing nor deletion, holds it.
struct CHolder {
    HANDLE h;
    explicit CHolder(const fs::path& path)
        : h(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr))
    {
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
    }
    ~CHolder() { ::CloseHandle(h); }
    CHolder(const CHolder&) = delete;
    CHolder& operator=(const CHolder&) = delete;
};

// The process works in the folder while the object lives.
struct CWorkingFolder {
    fs::path previous = fs::current_path();
    explicit CWorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    ~CWorkingFolder() { fs::current_path(previous); }
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;
};

TEST(OutputTargetWin32Test, ADeviceNameIsRefusedBeforeAnythingIsWritten)
{
    CTempDir dir;
    for (const char* pszName : {"NUL", "CON", "LPT1", "nul.bin", "con.txt", "AUX", "COM1", "prn", "Com9.x.y", "nul.",
                                "aux .bin", "CONOUT$", "conin$", "lpt1:", "COM1.bin", "AUX.hex", "COM\u00B9.bin", "lpt\u00B3"}) {
        SCOPED_TRACE(pszName);
        CReplacingOutputFile out;
        EXPECT_FALSE(out.Create(Utf8FromPath(dir.Path() / PathFromUtf8(pszName))));
        // Refused like a folder, and said why: the system's own reason would be about the device.
        EXPECT_EQ(out.Failure().reason.strChinese, texts::kReasonOutputIsDevice);
        EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{});
    }
    // Names that only look like one are ordinary files.
    for (const char* pszName : {"null", "console.bin", "COM10", "lpt", "xnul.bin", "nul-image.bin"}) {
        SCOPED_TRACE(pszName);
        CReplacingOutputFile out;
        EXPECT_TRUE(WriteImage(out, Utf8FromPath(dir.Path() / pszName)));
        EXPECT_TRUE(ReadAll(Utf8FromPath(dir.Path() / pszName)) == kImage);
    }
}

// A ':' past the drive names a stream of a file on NTFS ("a.bin:x" writes into a.bin, "b.bin::$DATA" is
// b.bin itself), and the other characters Windows keeps out of names make no file either: each is
// refused with the character, before anything is written. A drive-relative name is a plain file.
TEST(OutputTargetWin32Test, ANameWithACharacterWindowsKeepsOutOfNamesIsRefused)
{
    CTempDir dir;
    WriteFile(Utf8FromPath(dir.Path() / "a.bin"), kOld);
    WriteFile(Utf8FromPath(dir.Path() / "b.bin"), kOld);
    struct Case {
        const char* pszName;
        const char* pszCharacter;
    };
    const Case kCases[] = {
        {"a.bin:evil", ":"}, {"b.bin::$DATA", ":"}, {"new.bin:", ":"}, {"a.bin:x:$DATA", ":"},
        {"what?.bin", "?"},  {"a*.bin", "*"},       {"a|b.bin", "|"},  {"tab\t.bin", "0x09"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CReplacingOutputFile out;
        EXPECT_FALSE(out.Create(Utf8FromPath(dir.Path() / c.pszName)));
        EXPECT_EQ(out.Failure().reason.strChinese, FormatText(texts::kFmtReasonReservedCharacter, c.pszCharacter));
        CInputFile stream;
        EXPECT_FALSE(stream.Open(Utf8FromPath(dir.Path() / c.pszName)));
        EXPECT_TRUE(ReadAll(Utf8FromPath(dir.Path() / "a.bin")) == kOld);
        EXPECT_TRUE(ReadAll(Utf8FromPath(dir.Path() / "b.bin")) == kOld);
        EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a.bin", "b.bin"}));
    }
    const CWorkingFolder workingFolder(dir.Path());
    const std::string strDriveRelative = Utf8FromPath(dir.Path().root_name()) + "drive.bin";
    CReplacingOutputFile out;
    EXPECT_TRUE(WriteImage(out, strDriveRelative)) << strDriveRelative;
    EXPECT_TRUE(ReadAll(Utf8FromPath(dir.Path() / "drive.bin")) == kImage);
}

// Found when the temporary file would be made, or, for a program that opens the file during the
// build, when the image is put in place: either way the file stays as it was and the reason says
// why, where the system only says "Access denied".
TEST(OutputTargetWin32Test, AFileHeldByAnotherProgramIsNamedAsSuchAndKept)
{
    for (const bool bHeldFromTheStart : {true, false}) {
        SCOPED_TRACE(bHeldFromTheStart ? "held before the build" : "held during the build");
        CTempDir dir;
        const fs::path target = dir.Path() / "flash.bin";
        WriteFile(Utf8FromPath(target), kOld);
        CReplacingOutputFile out;
        std::optional<CHolder> holder;
        if (bHeldFromTheStart) {
            holder.emplace(target);
            EXPECT_FALSE(out.Create(Utf8FromPath(target)));
        } else {
            ASSERT_TRUE(out.Create(Utf8FromPath(target)));
            ASSERT_TRUE(out.Write(kImage.data(), kImage.size()));
            holder.emplace(target);
            EXPECT_FALSE(out.Commit());
        }
        EXPECT_EQ(out.Failure().reason.strChinese, texts::kReasonFileInUse);
        holder.reset();
        EXPECT_TRUE(ReadAll(Utf8FromPath(target)) == kOld);
        EXPECT_EQ(FolderNames(dir.Path()), std::set<std::string>{"flash.bin"});
    }
}

TEST(OutputTargetWin32Test, TheReplacedFileKeepsItsAttributes)
{
    CTempDir dir;
    const fs::path target = dir.Path() / "flash.bin";
    WriteFile(Utf8FromPath(target), kOld);
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    CReplacingOutputFile out;
    ASSERT_TRUE(WriteImage(out, Utf8FromPath(target)));
    EXPECT_TRUE(ReadAll(Utf8FromPath(target)) == kImage);
    EXPECT_EQ(::GetFileAttributesW(target.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
}

// Beyond MAX_PATH, and in the \\?\ form, the target, its temporary file and the clean-up work as
// for any other path; a discarded build leaves nothing.
// Folders inside each other, longer than MAX_PATH in all, made and removed in the \\?\ form: the
// runtime's own calls stop at MAX_PATH.
struct CLongFolder {
    fs::path top;
    fs::path path;

    explicit CLongFolder(const fs::path& under) : top(under), path(under)
    {
        while (path.native().size() < 2 * MAX_PATH) {
            path /= std::wstring(60, L'd');
            EXPECT_TRUE(::CreateDirectoryW((L"\\\\?\\" + path.native()).c_str(), nullptr)) << ::GetLastError();
        }
    }
    ~CLongFolder()
    {
        ::DeleteFileW((L"\\\\?\\" + (path / "flash.bin").native()).c_str());
        for (fs::path folder = path; folder != top; folder = folder.parent_path()) {
            ::RemoveDirectoryW((L"\\\\?\\" + folder.native()).c_str());
        }
    }
    CLongFolder(const CLongFolder&) = delete;
    CLongFolder& operator=(const CLongFolder&) = delete;
};

TEST(OutputTargetWin32Test, PathsOfAnyLengthAndFormAreWritten)
{
    CTempDir dir;
    const CLongFolder deep(dir.Path());
    const std::string strVerbatim = Utf8FromPath(L"\\\\?\\" + (dir.Path() / "verbatim.bin").native());
    // The clean-up before the build lists the target's folder, never the working folder.
    const fs::path otherFolder = dir.Path() / "cwd";
    fs::create_directory(otherFolder);
    const std::string strDecoy = ".verbatim.bin.4000000000.0.0.tmp";
    WriteFile(Utf8FromPath(otherFolder / strDecoy), kOld);
    std::optional<CWorkingFolder> workingFolder(otherFolder);
    for (const std::string& strTarget : {Utf8FromPath(deep.path / "flash.bin"), strVerbatim}) {
        SCOPED_TRACE(strTarget);
        for (const bool bCommit : {false, true}) {
            CReplacingOutputFile out;
            ASSERT_TRUE(out.Create(strTarget));
            ASSERT_TRUE(out.Write(kImage.data(), kImage.size()));
            if (bCommit) {
                ASSERT_TRUE(out.Commit());
            } else {
                out.Discard();
            }
        }
        CInputFile written;
        ASSERT_TRUE(written.Open(strTarget));
        Bytes bytes(kImage.size() + 1);
        EXPECT_EQ(written.ReadAt(0, bytes.data(), bytes.size()), kImage.size());
        EXPECT_TRUE(os::PathIdentity(PathFromUtf8(strTarget)).has_value());
    }
    workingFolder.reset();
    {
        // Listed by the system: the runtime's listing of a long path lists the working folder.
        os::CFolder deepFolder;
        ASSERT_TRUE(deepFolder.Open(deep.path));
        EXPECT_EQ(os::RegularFileNames(deepFolder), std::vector<fs::path>{"flash.bin"});
    }
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{std::string(60, 'd'), "cwd", "verbatim.bin"}));
    EXPECT_EQ(FolderNames(otherFolder), std::set<std::string>{strDecoy});
}

// The file a symbolic link names is replaced in its own folder, as on POSIX; the link stays. Only
// where the system lets this user make links (developer mode, an administrator; not under wine).
TEST(OutputTargetWin32Test, ALinkIsWrittenThrough)
{
    for (const bool bRelative : {false, true}) {
        for (const bool bDangling : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (bRelative ? "relative" : "full") << (bDangling ? ", dangling" : ""));
            CTempDir dir;
            const fs::path images = dir.Path() / "images";
            const fs::path outFolder = dir.Path() / "out";
            fs::create_directory(images);
            fs::create_directory(outFolder);
            if (!bDangling) {
                WriteFile(Utf8FromPath(images / "flash.bin"), kOld);
            }
            const fs::path link = outFolder / "flash.bin";
            const fs::path named = bRelative ? fs::path(L"..\\images\\flash.bin") : fs::absolute(images / "flash.bin");
            constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
            const DWORD nAttributes = ::CreateSymbolicLinkW(link.c_str(), named.c_str(), kUnprivileged)
                                          ? ::GetFileAttributesW(link.c_str())
                                          : INVALID_FILE_ATTRIBUTES;
            if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                GTEST_SKIP() << "the system made no symbolic link here";
            }
            CReplacingOutputFile out;
            ASSERT_TRUE(WriteImage(out, Utf8FromPath(link)));
            EXPECT_TRUE(ReadAll(Utf8FromPath(images / "flash.bin")) == kImage);
            EXPECT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
            EXPECT_EQ(FolderNames(images), std::set<std::string>{"flash.bin"});
            EXPECT_EQ(FolderNames(outFolder), std::set<std::string>{"flash.bin"});
        }
    }
}

}  // namespace
}  // namespace corva
