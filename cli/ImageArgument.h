#pragma once

#include <filesystem>
#include <string>

#include "core/files/ByteSource.h"
#include "core/files/OsFile.h"

namespace corva::cli {

// Whether an IMAGE argument or -o names a standard stream rather than a file.
bool NamesStandardStream(const std::string& strArg);

// An IMAGE argument opened for reading by position: its file, or for "-" standard input, copied
// first into a private folder of the temporary folder (TMPDIR) so that an image of any size is read
// as a file is, in constant memory. The copy goes with the object.
class CImageArgument {
public:
    CImageArgument() = default;
    CImageArgument(const CImageArgument&) = delete;
    CImageArgument& operator=(const CImageArgument&) = delete;

    // A usage error when the argument names nothing to read, or standard input could not be copied
    // (a terminal, a full or missing temporary folder): the image is not there to be looked at.
    void Open(const std::string& strArg);
    const CFileByteSource& Source() const { return m_source; }
    // Whether the argument was a HEX or S-record file, which Source() holds decoded: the image's
    // bytes from the file's lowest address on.
    bool Decoded() const { return m_bDecoded; }

private:
    // Removed after the source below is closed, as Windows removes no open file.
    struct CPrivateFolder {
        std::filesystem::path path;
        ~CPrivateFolder();
    };
    // The path of the copy of standard input.
    std::string CopyStandardInput();

    CPrivateFolder m_folder;
    os::CInterruptGuard m_guard;
    CFileByteSource m_source;
    bool m_bDecoded = false;
};

}  // namespace corva::cli
