#include "core/OutputFile.h"

#include <atomic>
#include <filesystem>
#include <random>

#include "core/FileIo.h"
#include "core/PlatformFile.h"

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
    for (const std::string& strPart : {TempStem(target), std::to_string(platform::CurrentProcessId()), std::to_string(s_nCounter++),
                                       std::to_string(s_rng() % 1000000)}) {
        strName.append(strPart).append(".");
    }
    return strName.append("tmp");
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
    if (!m_folder.Open(target.parent_path())) {
        return false;
    }
    constexpr int kAttempts = 16;
    for (int n = 0; n < kAttempts; ++n) {
        const std::filesystem::path tempName = PathFromUtf8(TempNameFor(target));
        switch (platform::CreateNewFile(m_folder, tempName, m_file)) {
        case platform::ECreateResult::kCreated:
            m_nWritten = 0;
            m_nWriteBackFrom = 0;
            m_targetName = target.filename();
            m_tempName = tempName;
            return true;
        case platform::ECreateResult::kExists:
            continue;
        case platform::ECreateResult::kFailed:
            return false;
        }
    }
    return false;
}

bool CReplacingOutputFile::Write(const void* pData, std::size_t nCount)
{
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    while (m_file.IsOpen() && nCount > 0) {
        const std::ptrdiff_t n = platform::Write(m_file, pBytes, nCount);
        if (n < 0) {
            return false;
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
    const bool bFlushed = platform::FlushFile(m_file);
    const bool bClosed = m_file.Close();
    if (!bFlushed || !bClosed || !platform::MoveOver(m_folder, m_tempName, m_targetName)) {
        Discard();
        return false;
    }
    m_tempName.clear();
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
}

}  // namespace corva
