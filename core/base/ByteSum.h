#pragma once

#include <cstddef>
#include <cstdint>

namespace corva {

// dwSum plus every byte of the data, modulo 2^32: the byte sum a manifest records, taken many bytes
// a step, since a byte at a time costs a large image as much as its SHA-256.
std::uint32_t AddByteSum(std::uint32_t dwSum, const void* pData, std::size_t nLength);

}  // namespace corva
