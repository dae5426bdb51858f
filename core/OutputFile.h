#pragma once

#include <cstddef>
#include <string>

namespace corva {

// An output file that appears only when it is complete: the bytes go to a temporary file in the
// target's folder, which is flushed to disk and then renamed over the target. Until Commit
// succeeds an existing target is untouched, and a file that is not committed is removed.
class CReplacingOutputFile {
public:
    CReplacingOutputFile() = default;
    CReplacingOutputFile(const CReplacingOutputFile&) = delete;
    CReplacingOutputFile& operator=(const CReplacingOutputFile&) = delete;
    ~CReplacingOutputFile();

    // Creates the temporary file beside strTarget (a UTF-8 path); false when that cannot be done.
    bool Create(const std::string& strTarget);
    // False when not all bytes could be written (a full disk, a size limit).
    bool Write(const void* pData, std::size_t nCount);
    // Flushes, closes and renames the temporary file over the target.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    void StartWriteBack();

    int m_fd = -1;
    unsigned long long m_nWritten = 0;
    unsigned long long m_nWriteBackFrom = 0;
    std::string m_strTarget;
    std::string m_strTemp;
};

}  // namespace corva
