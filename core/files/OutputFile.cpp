#include "core/files/OutputFile.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/base/Crc.h"
#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/files/SystemReason.h"

namespace corva {

namespace {

// File names commonly take at most 255 bytes. The temporary name adds 37 bytes to the target's
// name, so a long name is shortened there, or a target the folder takes could not be written at all.
constexpr std::size_t kMaxTempStemBytes = 255 - 37;
// A temporary name is ".<stem>.corva-<16 hex digits>-<8 hex digits>.tmp": the stem is the target's
// name, the first number random, the second a check of both, so that no name another program or a
// user makes is taken for one of ours by chance.
constexpr std::string_view kTempMarker = ".corva-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 16;
constexpr std::size_t kCheckDigits = 8;
// The lock of a target is ".<stem>.corva-lock", one name that every command writing it agrees on.
constexpr std::string_view kLockSuffix = ".corva-lock";
// How often a command waiting for another one's lock looks again, and how long it waits at most: a
// lock held longer than any write takes is taken for one no command will release, and the write
// goes on without it.
constexpr auto kLockPoll = std::chrono::milliseconds(20);
constexpr auto kLockWaitLimit = std::chrono::minutes(10);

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

std::string Hex(std::uint64_t nValue, std::size_t nDigits)
{
    std::string strHex(nDigits, '0');
    for (std::size_t i = nDigits; i-- > 0; nValue >>= 4) {
        strHex[i] = "0123456789abcdef"[nValue & 0xF];
    }
    return strHex;
}

std::string TempNameCheck(std::string_view strStem, std::string_view strRandom)
{
    std::string strChecked(strStem);
    strChecked.append(kTempMarker).append(strRandom);
    return Hex(Crc32Mpeg2(strChecked.data(), static_cast<std::uint32_t>(strChecked.size())), kCheckDigits);
}

std::string TempNameFor(const std::string& strStem, std::uint64_t nRandom)
{
    const std::string strRandom = Hex(nRandom, kRandomDigits);
    std::string strName = "." + strStem;
    return strName.append(kTempMarker).append(strRandom).append("-").append(TempNameCheck(strStem, strRandom)).append(kTempSuffix);
}

// Whether the name is one TempNameFor makes for this stem.
bool IsTempNameFor(const std::string& strStem, std::string_view strName)
{
    constexpr std::size_t kNumbers = kRandomDigits + 1 + kCheckDigits;
    const std::size_t nPrefix = 1 + strStem.size() + kTempMarker.size();
    if (strName.size() != nPrefix + kNumbers + kTempSuffix.size() || strName.front() != '.' ||
        strName.substr(1, strStem.size()) != strStem || strName.substr(1 + strStem.size(), kTempMarker.size()) != kTempMarker ||
        !strName.ends_with(kTempSuffix) || strName[nPrefix + kRandomDigits] != '-') {
        return false;
    }
    const std::string_view strRandom = strName.substr(nPrefix, kRandomDigits);
    const std::string_view strCheck = strName.substr(nPrefix + kRandomDigits + 1, kCheckDigits);
    return strRandom.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           strCheck == TempNameCheck(strStem, strRandom);
}

// Drawn afresh for every name: a generator's state would be shared by processes forked from one.
std::uint64_t RandomNumber()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// What the name is when it is no file: said for the kinds a user may give by mistake.
Message KindReason(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return MakeMessage(texts::kReasonIsFolder);
    case std::filesystem::file_type::fifo:
        return MakeMessage(texts::kReasonIsPipe);
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return MakeMessage(texts::kReasonIsDevice);
    case std::filesystem::file_type::socket:
        return MakeMessage(texts::kReasonIsSocket);
    default:
        return {};
    }
}

// The file a target name stands for: links followed, as the system follows them when it opens
// the name, to a file that may not exist yet. Nothing, with the reason, for a loop or a link the
// system would not follow for this process.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path target, Message& reason)
{
    constexpr int kMaxLinks = 40;
    for (int n = 0; n < kMaxLinks; ++n) {
        bool bFailed = false;
        const std::optional<std::filesystem::path> link = os::ReadLink(target, bFailed);
        if (!link) {
            return bFailed ? std::nullopt : std::optional(target);
        }
        if (os::IsUntrustedLink(target)) {
            reason = MakeMessage(texts::kReasonUntrustedLink, Utf8FromPath(target));
            return std::nullopt;
        }
        const bool bFull = link->is_absolute() || os::IsPathTakenAsWritten(*link);
        target = bFull ? *link : target.parent_path() / *link;
    }
    const std::error_code loop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    reason = SystemReason(loop.default_error_condition(), loop.message());
    return std::nullopt;
}

}  // namespace

CReplacingOutputFile::~CReplacingOutputFile()
{
    Discard();
}

bool IsReadOnlyOutput(const std::string& strTarget)
{
    Message reason;
    const std::optional<std::filesystem::path> target = FollowLinks(PathFromUtf8(strTarget), reason);
    return target && os::IsReadOnlyFile(*target);
}

bool CReplacingOutputFile::Create(const std::string& strTarget, ETarget targetRule)
{
    Discard();
    m_failure = {};
    m_target = targetRule;
    m_bTargetTaken = false;
    std::optional<std::filesystem::path> target = PathFromUtf8(strTarget);
    if (targetRule == ETarget::kReplaceThroughLinks) {
        target = FollowLinks(*target, m_failure.reason);
    } else {
        // The name itself, never what a link there names.
        std::error_code ec;
        const std::filesystem::file_type type = std::filesystem::symlink_status(*target, ec).type();
        if (type != std::filesystem::file_type::not_found &&
            (targetRule == ETarget::kFreeNameOnly || type != std::filesystem::file_type::regular)) {
            m_bTargetTaken = true;
            return false;
        }
    }
    if (!target || target->filename().empty()) {
        return false;
    }
    // A device's name makes no file in any folder, and a name with a character the system keeps
    // out of names would make something else than the file (a stream of another file on Windows).
    if (os::IsDeviceName(target->filename())) {
        m_failure.reason = MakeMessage(texts::kReasonIsDevice);
        return false;
    }
    if (const std::optional<char> reserved = os::ReservedNameCharacter(target->filename())) {
        const std::string strCharacter =
            static_cast<unsigned char>(*reserved) < 0x20 ? FormatText("0x%02X", *reserved) : std::string(1, *reserved);
        m_failure.reason = MakeMessage(texts::kReasonReservedCharacter, strCharacter);
        return false;
    }
    // Only a regular file can be replaced by another; a folder, a pipe, a device or a socket
    // under the name would be lost, or never see the bytes.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(*target, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) {
        // A name the system cannot even look up (too long, a loop, a folder without access) says why.
        m_failure.reason = type == std::filesystem::file_type::none && ec ? SystemReason(ec.default_error_condition(), ec.message())
                                                                                        : KindReason(type);
        return false;
    }
    if (!m_folder.Open(target->parent_path())) {
        return Fail();
    }
    // Found now rather than after the whole image is written.
    if (os::IsHeldByAnotherProgram(m_folder, target->filename())) {
        m_failure.reason = MakeMessage(texts::kReasonInUse);
        return false;
    }
    const std::string strStem = TempStem(*target);
    RemoveLeftovers(strStem);
    constexpr int kAttempts = 16;
    for (int n = 0; n < kAttempts; ++n) {
        const std::filesystem::path tempName = PathFromUtf8(TempNameFor(strStem, RandomNumber()));
        switch (os::CreateNewFile(m_folder, tempName, m_file)) {
        case os::ECreateResult::kCreated:
            // Another build's clean-up may have taken the file for a leftover in the moment before
            // the lock, and removed it or be about to: it is left to that build.
            if (!os::LockFile(m_file) || !os::NamesFile(m_folder, tempName, m_file)) {
                m_file.Close();
                continue;
            }
            m_guard.Protect(m_folder, tempName);
            m_nWritten = 0;
            m_nWriteBackFrom = 0;
            m_targetName = target->filename();
            m_tempName = tempName;
            // Best effort: a file system without permissions (FAT) still takes the image.
            os::CopyOwnerAndMode(m_folder, m_targetName, m_file);
            return true;
        case os::ECreateResult::kExists:
            continue;
        case os::ECreateResult::kFailed: {
            // The target itself may be writable: the folder is what refuses.
            Fail();
            const std::string strFolder = m_folder.Path().empty() ? "." : Utf8FromPath(m_folder.Path());
            m_failure.reason = MakeMessage(texts::kReasonFolderRefusesFile, strFolder, m_failure.reason);
            return false;
        }
        }
    }
    return false;
}

bool CReplacingOutputFile::Fail()
{
    const os::SFailure failure = os::LastFailure();
    m_failure = {failure.bNoSpace, SystemReason(failure.condition, failure.strReason)};
    return false;
}

// Only temporary files of this target, marked as ours, and only those no live build holds the lock
// of: the process id says nothing across hosts, process namespaces or systems.
void CReplacingOutputFile::RemoveLeftovers(const std::string& strStem)
{
    for (const std::filesystem::path& name : os::RegularFileNames(m_folder)) {
        if (IsTempNameFor(strStem, Utf8FromPath(name))) {
            os::RemoveUnusedFile(m_folder, name);
        }
    }
}

bool CReplacingOutputFile::Write(const void* pData, std::size_t nCount)
{
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    while (m_file.IsOpen() && nCount > 0) {
        const std::ptrdiff_t n = os::Write(m_file, pBytes, nCount);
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
        os::StartWriteBack(m_file, m_nWriteBackFrom, m_nWritten - m_nWriteBackFrom);
        m_nWriteBackFrom = m_nWritten;
    }
}

void CReplacingOutputFile::StartFlush()
{
    if (m_file.IsOpen() && m_nWritten > m_nWriteBackFrom) {
        os::StartWriteBack(m_file, m_nWriteBackFrom, m_nWritten - m_nWriteBackFrom);
        m_nWriteBackFrom = m_nWritten;
    }
}

bool CReplacingOutputFile::Commit()
{
    if (!m_file.IsOpen()) {
        return false;
    }
    if (!os::FlushFile(m_file)) {
        Fail();
        Discard();
        return false;
    }
    // Moved while still open, and so still locked: closed, it would look like a leftover.
    if (m_target == ETarget::kFreeNameOnly) {
        const os::ECreateResult moved = os::MoveToFreeName(m_folder, m_file, m_tempName, m_targetName);
        if (moved != os::ECreateResult::kCreated) {
            Fail();
            m_bTargetTaken = moved == os::ECreateResult::kExists;
            Discard();
            return false;
        }
    } else if (!os::MoveOver(m_folder, m_file, m_tempName, m_targetName)) {
        Fail();
        // Opened by another program while the image was written: the system only says "denied".
        m_failure.reason = os::IsHeldByAnotherProgram(m_folder, m_targetName)
                               ? MakeMessage(texts::kReasonInUse)
                               : MakeMessage(texts::kReasonRenameRefused, m_failure.reason);
        Discard();
        return false;
    }
    m_tempName.clear();
    m_guard.Release();
    // The bytes are on the disk already; a failure to close can lose nothing any more.
    m_file.Close();
    os::FlushFolder(m_folder);
    return true;
}

bool COutputLock::Take(const std::string& strTarget)
{
    Release();
    Message reason;
    const std::optional<std::filesystem::path> target = FollowLinks(PathFromUtf8(strTarget), reason);
    os::CFolder folder;
    if (!target || target->filename().empty() || !folder.Open(target->parent_path())) {
        return false;
    }
    // Built up in place: GCC 12 at -O3 takes "." + a temporary for an overlapping copy.
    std::string strLockName = ".";
    strLockName += TempStem(*target);
    strLockName += kLockSuffix;
    const std::filesystem::path name = PathFromUtf8(strLockName);
    const auto waitEnd = std::chrono::steady_clock::now() + kLockWaitLimit;
    // A live command's lock is waited for, as is one being removed (Windows refuses its name until
    // its last handle is closed). Anything else under the name, or a folder that takes no file, is
    // no lock: only what stays so for a few looks, since a lock can be released between two.
    constexpr int kNoLockLooks = 3;
    int nNoLock = 0;
    while (std::chrono::steady_clock::now() < waitEnd) {
        if (m_lock.Take(folder.Path(), name) == CFolderLock::ETake::kTaken) {
            return true;
        }
        if (os::IsLockHeld(folder, name)) {
            nNoLock = 0;
            std::this_thread::sleep_for(kLockPoll);
        } else if (++nNoLock == kNoLockLooks) {
            return false;
        }
    }
    return false;
}

std::string CReplacingOutputFile::TemporaryPath() const
{
    return m_tempName.empty() ? std::string() : Utf8FromPath(m_folder.Path() / m_tempName);
}

void CReplacingOutputFile::Discard()
{
    m_file.Close();
    if (!m_tempName.empty()) {
        os::RemoveFile(m_folder, m_tempName);
        m_tempName.clear();
    }
    m_guard.Release();
}

}  // namespace corva
