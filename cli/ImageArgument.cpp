#include "cli/ImageArgument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/InputFileCheck.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"

namespace corva::cli {

namespace {

// A folder only this user can enter, under a name no other command picks.
std::filesystem::path MakePrivateFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        throw CUsageError(FormatText(texts::kFmtCliNoTempFolder, ec.message().c_str()));
    }
    std::random_device random;
    for (int nTry = 0;; ++nTry) {
        const std::filesystem::path folder = base / FormatText("corva-stdin-%08x%08x", random(), random());
        if (std::filesystem::create_directory(folder, ec)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
            if (!ec) {
                return folder;
            }
            std::filesystem::remove(folder);
        }
        // A taken name is tried again; anything else is the folder's own trouble.
        if ((ec && ec != std::errc::file_exists) || nTry == 100) {
            throw CUsageError(
                FormatText(texts::kFmtCliStdinCopyFailed, ShownText(Utf8FromPath(base)).c_str(), ec.message().c_str()));
        }
    }
}

}  // namespace

bool NamesStandardStream(const std::string& strArg)
{
    return strArg == texts::kCliStreamName;
}

CImageArgument::CPrivateFolder::~CPrivateFolder()
{
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

void CImageArgument::Open(const std::string& strArg)
{
    std::string strPath = strArg;
    if (NamesStandardStream(strArg)) {
        strPath = CopyStandardInput();
    } else {
        std::error_code ec;
        if (const char* pszFormat = NoFileToReadFormat(strArg, ec)) {
            throw CUsageError(FormatText(pszFormat, kArgImage, ShownText(strArg).c_str()));
        }
    }
    if (!m_source.Open(strPath)) {
        throw CUsageError(FormatText(texts::kFmtCliInspectUnreadable, ShownText(strArg).c_str()));
    }
    // Where the system lets an open file go, the copy is gone even if the command is killed.
    if (NamesStandardStream(strArg)) {
        std::error_code ec;
        std::filesystem::remove(PathFromUtf8(strPath), ec);
    }
}

std::string CImageArgument::CopyStandardInput()
{
    if (IsTerminal(stdin)) {
        throw CUsageError(texts::kCliStdinTerminal);
    }
    m_folder.path = MakePrivateFolder();
    const std::string strCopy = Utf8FromPath(m_folder.path / "image");
    const auto CopyFailed = [&](const std::string& strReason) {
        return CUsageError(FormatText(texts::kFmtCliStdinCopyFailed,
                                             ShownText(Utf8FromPath(m_folder.path.parent_path())).c_str(),
                                             strReason.c_str()));
    };
    CReplacingOutputFile copy;
    if (!copy.Create(strCopy, CReplacingOutputFile::ETarget::kFreeNameOnly)) {
        throw CopyFailed(copy.Failure().strReason);
    }
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunkBytes]);
    for (;;) {
        const std::size_t nRead = std::fread(buffer.get(), 1, kChunkBytes, stdin);
        if (nRead > 0 && !copy.Write(buffer.get(), nRead)) {
            throw CopyFailed(copy.Failure().strReason);
        }
        if (nRead < kChunkBytes) {
            if (std::ferror(stdin)) {
                throw CUsageError(FormatText(texts::kFmtCliStdinReadFailed, std::strerror(errno)));
            }
            break;
        }
    }
    if (!copy.Commit()) {
        throw CopyFailed(copy.Failure().strReason);
    }
    return strCopy;
}

}  // namespace corva::cli
