#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/base/Message.h"
#include "core/files/FolderLock.h"
#include "core/files/OsFile.h"

namespace corva {

// Whether the file a target names (through links) is marked read-only, which a build replaces only
// when the user says so.
bool IsReadOnlyOutput(const std::string& strTarget);

// Why an output could not be made: a full disk, or the reason in both languages (the system's
// own words are the same in either).
struct OutputFailure {
    bool bNoSpace = false;
    Message reason;
};

// An output file that appears only when it is complete: the bytes go to a temporary file in the
// target's folder, which is flushed to disk and then renamed over the target. Until Commit
// succeeds an existing target is untouched, and a file that is not committed is removed, also
// when the process is interrupted. A link as the target is written through: the file it names is
// replaced, in that file's folder, with that file's permissions.
class CReplacingOutputFile {
public:
    // What the target name may hold. A build replaces what is there, through links; the commands
    // that take an image apart write only free names, or, told to, replace a regular file itself.
    enum class ETarget {
        kReplaceThroughLinks,
        kFreeNameOnly,      // a name taken by anything, a link included, is refused, also at the commit
        kReplaceFileNotLink,  // a regular file is replaced; a link or anything else is refused
    };

    CReplacingOutputFile() = default;
    CReplacingOutputFile(const CReplacingOutputFile&) = delete;
    CReplacingOutputFile& operator=(const CReplacingOutputFile&) = delete;
    ~CReplacingOutputFile();

    // Creates the temporary file beside strTarget (a UTF-8 path); false when that cannot be done,
    // or when the target is neither a regular file nor a free name (a folder, a pipe, a device),
    // or a name the system keeps for a device or holds a character it keeps out of names (NUL,
    // "a.bin:x" on Windows).
    // Temporary files of this target that ended builds left behind are removed first: only files
    // named as this class names them, and only while no live build holds their lock.
    bool Create(const std::string& strTarget, ETarget target = ETarget::kReplaceThroughLinks);
    // False when not all bytes could be written (a full disk, a size limit).
    bool Write(const void* pData, std::size_t nCount);
    // Starts the disk writing what the file holds so far, without waiting: a file complete well
    // before its commit then leaves its flush little to wait for.
    void StartFlush();
    // Flushes, closes and renames the temporary file over the target.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();
    // The temporary file while it is written, which others may read; empty once committed.
    std::string TemporaryPath() const;
    // Whether the last Create or Commit failed because the name is taken (by a file made meanwhile).
    bool TargetTaken() const { return m_bTargetTaken; }
    // Why the last call failed, as the system told it or as the refused target is; no reason for
    // a target with no file name, one that is taken, or a link that cannot be read.
    const OutputFailure& Failure() const { return m_failure; }

private:
    void StartWriteBack();
    bool Fail();
    void RemoveLeftovers(const std::string& strStem);

    os::CFolder m_folder;
    os::CFileHandle m_file;
    std::uint64_t m_nWritten = 0;
    std::uint64_t m_nWriteBackFrom = 0;
    // Names within m_folder; the temporary one is empty once nothing is left to remove.
    std::filesystem::path m_targetName;
    std::filesystem::path m_tempName;
    // Released before the folder above is closed.
    os::CInterruptGuard m_guard;
    OutputFailure m_failure;
    ETarget m_target = ETarget::kReplaceThroughLinks;
    bool m_bTargetTaken = false;
};

// Keeps other commands from writing a target while this one writes it and the files that describe
// it (an image and its manifest), so that what is on disk always comes from one command. Commands
// that take the lock of one target wait for each other in turn. The lock is a file beside the
// target, removed when it is released or the process is interrupted; one a dead command left is
// removed by the next command that takes the lock.
class COutputLock {
public:
    COutputLock() = default;
    COutputLock(const COutputLock&) = delete;
    COutputLock& operator=(const COutputLock&) = delete;

    // Waits until no live command holds the lock of strTarget (a UTF-8 path), then holds it. False
    // when the target's folder takes no lock file: the write then goes on without one, and fails
    // there with its own reason.
    bool Take(const std::string& strTarget);
    void Release() { m_lock.Release(); }

private:
    CFolderLock m_lock;
};

}  // namespace corva
