#pragma once

#include <cstddef>
#include <cstdint>

namespace corva {

// Table-driven CRC-32 with polynomial 0x04C11DB7 that takes 16 bytes a step: the fallback for the
// whole-image CRCs where ISA-L is absent. Both take and return the chaining state (the complemented
// register), so a fresh state is 0 and pieces can be fed one after another.

// Bits most significant first: ~Crc32MsbFirstSliced(0, ...) is CRC-32/MPEG-2.
std::uint32_t Crc32MsbFirstSliced(std::uint32_t dwState, const void* pData, std::size_t nLength);
// Bits least significant first (reflected): the block CRC is the bit reversal of
// ~Crc32ReflectedSliced(0, ...).
std::uint32_t Crc32ReflectedSliced(std::uint32_t dwState, const void* pData, std::size_t nLength);

}  // namespace corva
