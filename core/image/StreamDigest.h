#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/ByteSum.h"
#include "core/base/Crc.h"
#include "core/base/Sha256.h"

namespace corva {

// What a manifest records of a run of bytes: SHA-256, zlib's CRC-32, the 32-bit byte sum, the length.
struct StreamDigest {
    CSha256 sha256;
    CCrc32Stream crc32;
    std::uint32_t dwSum = 0;
    std::uint64_t nLength = 0;

    void Update(const std::uint8_t* pData, std::size_t nCount)
    {
        sha256.Update(pData, nCount);
        crc32.Update(pData, nCount);
        dwSum = AddByteSum(dwSum, pData, nCount);
        nLength += nCount;
    }
};

}  // namespace corva
