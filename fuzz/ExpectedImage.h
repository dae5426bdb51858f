#pragma once

#include <cstdint>
#include <vector>

#include "core/dialog/MergeState.h"

namespace corva::fuzz {

// The file a successful build must have written, made byte by byte from the merge state the
// build left, the row files and the order of writes the platform defines, without the image
// writer: 0xFF, header and file table, row files (the BurnImage rewrite after row 1), platform
// records, then on R260 the block CRC of the image. The whole-image CRCs use the running forms,
// which the CRC tests hold to the reference routines; the bit-serial routine would dominate.
struct ExpectedImage {
    std::vector<std::uint8_t> bytes;
    // R200: the image CRC over the image with both SYSINFO slots zero.
    std::uint32_t dwImageCrc = 0;
};

ExpectedImage MakeExpectedImage(const MergeState& st, ChipPlatform platform, PackMode mode);

}  // namespace corva::fuzz
