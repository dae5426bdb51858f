#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/Message.h"
#include "core/files/FileIo.h"
#include "core/image/RowFileFormat.h"

namespace corva {

// The bytes a HEX, S-record or ELF file describes: from its lowest address to the end of its
// highest byte, 0xFF where it gives none, as a file in the temporary folder. It is decoded once;
// memory holds only the list of the address runs it gives.
struct DecodedFile {
    CInputFile bytes;
    std::uint64_t nBase = 0;        // the lowest address, which is the file's first byte
    std::string strSourceSha256;    // of the HEX, S-record or ELF file itself
};

// The most bytes a decoded file may span: a row's size is a 32-bit word.
inline constexpr std::uint64_t kMaxDecodedLength = 0xFFFFFFFFULL;

// Decodes source, which strName names in messages; format is not Raw. Reads the source through
// the given open file alone, so a file replaced meanwhile cannot mix two versions. A fuzzer passes
// a smaller nMaxLength, so that no input costs it gigabytes of disk.
std::optional<Message> DecodeFile(RowFileFormat format, const CInputFile& source, const std::string& strName, DecodedFile& out,
                                  std::uint64_t nMaxLength = kMaxDecodedLength);

// A row file just opened by its path: when its name says HEX, S-record or ELF, file becomes the
// bytes it describes and *pSourceSha256 (when given) the source's digest; a raw file stays as it is.
// A row loaded a moment ago and unchanged since is not decoded again: its bytes are read again.
std::optional<Message> DecodeRowFile(const std::string& strPath, CInputFile& file, std::string* pSourceSha256 = nullptr);

}  // namespace corva
