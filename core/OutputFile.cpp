#include "core/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "core/FileIo.h"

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
    for (const std::string& strPart : {TempStem(target), std::to_string(::getpid()), std::to_string(s_nCounter++),
                                       std::to_string(s_rng() % 1000000)}) {
        strName.append(strPart).append(".");
    }
    return strName.append("tmp");
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

CReplacingOutputFile::~CReplacingOutputFile()
{
    Discard();
}

bool CReplacingOutputFile::Create(const std::string& strTarget)
{
    Discard();
    const std::filesystem::path target = PathFromUtf8(strTarget);
    std::error_code ec;
    // A folder under the target's name could never be replaced: say so before writing anything.
    if (target.filename().empty() || std::filesystem::is_directory(target, ec)) {
        return false;
    }
    constexpr int kAttempts = 16;
    for (int n = 0; n < kAttempts; ++n) {
        const std::filesystem::path temp = target.parent_path() / PathFromUtf8(TempNameFor(target));
        // Mode 0666 lets the umask decide, as for any newly created file.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_nWritten = 0;
            m_nWriteBackFrom = 0;
            m_strTarget = strTarget;
            m_strTemp = temp.string();
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool CReplacingOutputFile::Write(const void* pData, std::size_t nCount)
{
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    while (m_fd >= 0 && nCount > 0) {
        const ssize_t n = ::write(m_fd, pBytes, nCount);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        pBytes += n;
        nCount -= static_cast<std::size_t>(n);
        m_nWritten += static_cast<unsigned long long>(n);
    }
    StartWriteBack();
    return m_fd >= 0;
}

// The flush before the rename would otherwise wait for the whole image at the end: handing each
// finished stretch to the disk while the next one is composed lets the two overlap.
void CReplacingOutputFile::StartWriteBack()
{
#ifdef __linux__
    constexpr unsigned long long kStretch = 8ULL << 20;
    if (m_fd >= 0 && m_nWritten - m_nWriteBackFrom >= kStretch) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_nWriteBackFrom), static_cast<off_t>(m_nWritten - m_nWriteBackFrom),
                          SYNC_FILE_RANGE_WRITE);
        m_nWriteBackFrom = m_nWritten;
    }
#endif
}

bool CReplacingOutputFile::Commit()
{
    if (m_fd < 0) {
        return false;
    }
    const bool bFlushed = ::fsync(m_fd) == 0;
    const bool bClosed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!bFlushed || !bClosed || std::rename(m_strTemp.c_str(), PathFromUtf8(m_strTarget).c_str()) != 0) {
        Discard();
        return false;
    }
    m_strTemp.clear();
    SyncFolder(PathFromUtf8(m_strTarget).parent_path());
    return true;
}

void CReplacingOutputFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

}  // namespace corva
