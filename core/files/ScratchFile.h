#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/files/FileIo.h"
#include "core/files/OsFile.h"

namespace corva {

// A file in the temporary folder (TMPDIR) that only this process uses: filled by position, then
// handed over as an open input file whose name is already gone (on Windows the system removes it
// with its last handle). Bytes decoded from a row file live here, so that a large one costs disk
// rather than memory. An interruption while it is filled leaves nothing behind.
class CScratchFile {
public:
    CScratchFile() = default;
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;
    ~CScratchFile();

    // False when the temporary folder takes no new file.
    bool Create();
    // False when not all the bytes could be written (a full disk).
    bool WriteAt(std::uint64_t nPos, const void* pData, std::size_t nCount);
    // Ends the writing and opens what was written for reading; false when it cannot be read back.
    bool HandOver(CInputFile& file);

private:
    void Remove();

    os::CFolder m_folder;
    std::filesystem::path m_name;
    os::CFileHandle m_file;
    os::CInterruptGuard m_guard;
};

}  // namespace corva
