#include "cli/ImageArgument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/InputFileCheck.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/image/DecodedFile.h"

namespace corva::cli {

namespace {

constexpr char kCopyName[] = "image";

// A folder only this user can enter, under a name no other command picks.
std::filesystem::path MakePrivateFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        throw CUsageError(MakeMessage(texts::kFmtCliNoTempFolder, ec.message().c_str()));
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
                MakeMessage(texts::kFmtCliStdinCopyFailed, ShownText(Utf8FromPath(base)).c_str(), ec.message().c_str()));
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
        if (const MessageFormat* pFormat = NoFileToReadFormat(strArg, ec)) {
            throw CUsageError(MakeMessage(*pFormat, kArgImage, ShownText(strArg).c_str()));
        }
    }
    if (!m_source.Open(strPath)) {
        throw CUsageError(MakeMessage(texts::kFmtCliInspectUnreadable, ShownText(strArg).c_str()));
    }
    if (const RowFileFormat format = RowFileFormatOfName(strArg);
        format == RowFileFormat::IntelHex || format == RowFileFormat::SRecord) {
        DecodedFile decoded;
        if (std::optional<Message> failure = DecodeFile(format, m_source.File(), ShownText(strArg), decoded)) {
            throw CUsageError(*failure);
        }
        m_source.Assign(std::move(decoded.bytes));
        m_bDecoded = true;
    }
    // Where the system lets an open file go, the copy is gone even if the command is killed.
    if (NamesStandardStream(strArg)) {
        std::error_code ec;
        if (std::filesystem::remove(PathFromUtf8(strPath), ec)) {
            m_guard.Release();
        }
    }
}

std::string CImageArgument::CopyStandardInput()
{
    if (IsTerminal(stdin)) {
        throw CUsageError(MakeMessage(texts::kCliStdinTerminal));
    }
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunkBytes]);
    const auto ReadChunk = [&buffer] {
        errno = 0;
        const std::size_t nRead = std::fread(buffer.get(), 1, kChunkBytes, stdin);
        if (nRead < kChunkBytes && std::ferror(stdin)) {
            throw CUsageError(MakeMessage(texts::kFmtCliStdinReadFailed, std::strerror(errno)));
        }
        return nRead;
    };
    // Read before anything is opened: a closed standard input would otherwise be the folder's.
    std::size_t nRead = ReadChunk();

    m_folder.path = MakePrivateFolder();
    const std::string strCopy = Utf8FromPath(m_folder.path / kCopyName);
    const auto CopyFailed = [&](const std::string& strReason) {
        return CUsageError(MakeMessage(texts::kFmtCliStdinCopyFailed,
                                      ShownText(Utf8FromPath(m_folder.path.parent_path())).c_str(), strReason.c_str()));
    };
    // A copy to be read once and removed: nothing is flushed to the disk.
    os::CFolder folder;
    os::CFileHandle copy;
    if (!folder.Open(m_folder.path) || os::CreateNewFile(folder, kCopyName, copy) != os::ECreateResult::kCreated) {
        throw CopyFailed(os::LastFailure().strReason);
    }
    // Ctrl+C while a large image comes in leaves no copy behind.
    m_guard.Protect(folder, kCopyName);
    for (;;) {
        for (std::size_t nWritten = 0; nWritten < nRead;) {
            const std::ptrdiff_t nDone = os::Write(copy, buffer.get() + nWritten, nRead - nWritten);
            if (nDone <= 0) {
                throw CopyFailed(os::LastFailure().strReason);
            }
            nWritten += static_cast<std::size_t>(nDone);
        }
        if (nRead < kChunkBytes) {
            break;
        }
        nRead = ReadChunk();
    }
    if (!copy.Close()) {
        throw CopyFailed(os::LastFailure().strReason);
    }
    return strCopy;
}

}  // namespace corva::cli
