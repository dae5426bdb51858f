#include "core/OutputFile.h"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

#include "core/FileIo.h"
#include "core/PlatformFile.h"
#include "core/Texts.h"

namespace corva {

namespace {

// File names commonly take at most 255 bytes. The temporary name adds up to 36 bytes to the
// target's name, so a long name is shortened there, or a target the folder takes could not be
// written at all.
constexpr std::size_t kMaxTempStemBytes = 255 - 36;

// The target's name, cut at a character boundary so that the result stays valid UTF-8.
std::string TempStem(const std::filesystem::path& target)
{
    std::string strStem = Utf8FromPath(target.filename());
    if (strStem.size() > kMaxTempStemBytes) {
        std::size_t nCut = kMaxTempStemBytes;
        while (nCut > 0 && (static_cast<unsigned char>(strStem[nCut]) & 0xC0) == 0x80) {
            --nCut;
        }
        strStem.resize(nCut);
    }
    return strStem;
}

// A name no other build picks: the pid tells processes apart, the counter builds of one process,
// and the random part guards against a leftover of an earlier process with the same pid.
std::string TempNameFor(const std::filesystem::path& target)
{
    static std::atomic<unsigned> s_nCounter{0};
    static std::mt19937 s_rng{std::random_device{}()};
    std::string strName = ".";
    for (const std::string& strPart : {TempStem(target), std::to_string(platform::CurrentProcessId()),
                                       std::to_string(s_nCounter++), std::to_string(s_rng() % 1000000)}) {
        strName.append(strPart).append(".");
    }
    return strName.append("tmp");
}

// The process id in a temporary name this file makes (".stem.pid.counter.random.tmp"); nothing
// for any other name.
std::optional<unsigned long> TempNameProcessId(const std::string& strName)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (strName.size() < 2 || strName.front() != '.' || !strName.ends_with(kSuffix)) {
        return std::nullopt;
    }
    std::string_view strRest = std::string_view(strName).substr(1, strName.size() - 1 - kSuffix.size());
    std::string_view strNumber;
    for (int nField = 0; nField < 3; ++nField) {
        const std::size_t nDot = strRest.rfind('.');
        if (nDot == std::string_view::npos || nDot == 0) {
            return std::nullopt;
        }
        strNumber = strRest.substr(nDot + 1);
        if (strNumber.empty() || strNumber.size() > 10 ||
            strNumber.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        strRest = strRest.substr(0, nDot);
    }
    unsigned long nProcessId = 0;
    std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), nProcessId);
    return nProcessId;
}

// The file a target name stands for: links followed, as the system follows them when it opens
// the name, to a file that may not exist yet.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path target)
{
    constexpr int kMaxLinks = 40;
    for (int n = 0; n < kMaxLinks; ++n) {
        bool bFailed = false;
        const std::optional<std::filesystem::path> link = platform::ReadLink(target, bFailed);
        if (!link) {
            return bFailed ? std::nullopt : std::optional(target);
        }
        const bool bFull = link->is_absolute() || platform::IsPathTakenAsWritten(*link);
        target = bFull ? *link : target.parent_path() / *link;
    }
    return std::nullopt;
}

}  // namespace

CReplacingOutputFile::~CReplacingOutputFile()
{
    Discard();
}

bool CReplacingOutputFile::Create(const std::string& strTarget)
{
    Discard();
    m_failure = {};
    const std::optional<std::filesystem::path> target = FollowLinks(PathFromUtf8(strTarget));
    // A device's name makes no file, in any folder: it is refused like a folder would be.
    if (!target || target->filename().empty() || platform::IsDeviceName(target->filename())) {
        return false;
    }
    // Only a regular file can be replaced by another; a folder, a pipe, a device or a socket
    // under the name would be lost, or never see the bytes.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(*target, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) {
        // A name the system cannot even look up (too long, a folder without access) says why.
        m_failure.strReason = type == std::filesystem::file_type::none && ec ? ec.message() : std::string();
        return false;
    }
    if (!m_folder.Open(target->parent_path())) {
        return Fail();
    }
    // Found now rather than after the whole image is written.
    if (platform::IsHeldByAnotherProgram(m_folder, target->filename())) {
        m_failure.strReason = texts::kReasonFileInUse;
        return false;
    }
    RemoveLeftovers();
    constexpr int kAttempts = 16;
    for (int n = 0; n < kAttempts; ++n) {
        const std::filesystem::path tempName = PathFromUtf8(TempNameFor(*target));
        switch (platform::CreateNewFile(m_folder, tempName, m_file)) {
        case platform::ECreateResult::kCreated:
            m_guard.Protect(m_folder, tempName);
            m_nWritten = 0;
            m_nWriteBackFrom = 0;
            m_targetName = target->filename();
            m_tempName = tempName;
            // Best effort: a file system without permissions (FAT) still takes the image.
            platform::CopyOwnerAndMode(m_folder, m_targetName, m_file);
            return true;
        case platform::ECreateResult::kExists:
            continue;
        case platform::ECreateResult::kFailed:
            return Fail();
        }
    }
    return false;
}

bool CReplacingOutputFile::Fail()
{
    m_failure = platform::LastFailure();
    return false;
}

// Temporary files of builds whose process is gone; a file of a build still running stays.
void CReplacingOutputFile::RemoveLeftovers()
{
    for (const std::filesystem::path& name : platform::RegularFileNames(m_folder)) {
        const std::optional<unsigned long> processId = TempNameProcessId(Utf8FromPath(name));
        if (processId && !platform::ProcessExists(*processId)) {
            platform::RemoveFile(m_folder, name);
        }
    }
}

bool CReplacingOutputFile::Write(const void* pData, std::size_t nCount)
{
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    while (m_file.IsOpen() && nCount > 0) {
        const std::ptrdiff_t n = platform::Write(m_file, pBytes, nCount);
        if (n < 0) {
            return Fail();
        }
        pBytes += n;
        nCount -= static_cast<std::size_t>(n);
        m_nWritten += static_cast<std::uint64_t>(n);
    }
    StartWriteBack();
    return m_file.IsOpen();
}

// The flush before the rename would otherwise wait for the whole image at the end: handing each
// finished stretch to the disk while the next one is composed lets the two overlap.
void CReplacingOutputFile::StartWriteBack()
{
    constexpr std::uint64_t kStretch = 8ULL << 20;
    if (m_file.IsOpen() && m_nWritten - m_nWriteBackFrom >= kStretch) {
        platform::StartWriteBack(m_file, m_nWriteBackFrom, m_nWritten - m_nWriteBackFrom);
        m_nWriteBackFrom = m_nWritten;
    }
}

bool CReplacingOutputFile::Commit()
{
    if (!m_file.IsOpen()) {
        return false;
    }
    // Closed before the move, since Windows moves no file that is still open.
    if (!platform::FlushFile(m_file) || !m_file.Close() || !platform::MoveOver(m_folder, m_tempName, m_targetName)) {
        Fail();
        Discard();
        // Opened by another program while the image was written: the system only says "denied".
        if (platform::IsHeldByAnotherProgram(m_folder, m_targetName)) {
            m_failure.strReason = texts::kReasonFileInUse;
        }
        return false;
    }
    m_tempName.clear();
    m_guard.Release();
    platform::FlushFolder(m_folder);
    return true;
}

void CReplacingOutputFile::Discard()
{
    m_file.Close();
    if (!m_tempName.empty()) {
        platform::RemoveFile(m_folder, m_tempName);
        m_tempName.clear();
    }
    m_guard.Release();
}

}  // namespace corva
