#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/image/ImageEncoder.h"
#include "core/image/OutputForm.h"

namespace corva {

// Erase blocks a programming file may leave out: powers of two from 256 bytes to 1 MiB, the
// sectors and blocks flash chips erase.
inline constexpr std::uint32_t kMinEraseBlock = 256;
inline constexpr std::uint32_t kMaxEraseBlock = std::uint32_t{1} << 20;
bool IsEraseBlockSize(std::uint64_t nSize);

// Adjacent blocks of one kind, [nStart, nEnd) in the programmer's addresses.
struct BlockRun {
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    bool operator==(const BlockRun&) const = default;
};

// Which of a file's blocks hold only 0xFF, so that a station erases them and writes nothing, and
// which it erases and writes. The first and last block may be partial when the image does not
// start or end on a block's edge.
struct FileBlocks {
    std::uint32_t nBlockSize = 0;  // 0: the file leaves nothing out
    std::uint64_t nImageBytes = 0;    // the bytes handed to the file, padding included
    std::uint64_t nCarriedBytes = 0;  // those of them the file's records hold
    std::vector<BlockRun> erased;     // erase only
    std::vector<BlockRun> programmed; // erase and write

    bool operator==(const FileBlocks&) const = default;
};

// The encoder of form's format; with form.nSkipErasedBlock, it leaves out each block of that size
// (aligned in the programmer's addresses) that holds only 0xFF and, when pBlocks is given, lists
// the blocks there. A raw image is always written whole.
std::unique_ptr<CImageEncoder> MakeFormEncoder(const OutputForm& form, CImageEncoder::Sink sink, FileBlocks* pBlocks);

}  // namespace corva
