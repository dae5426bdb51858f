#pragma once

#include <cstddef>
#include <cstdint>

namespace corva {

// Comparisons of two runs of nLength bytes, eight bytes a step: a diff of images that differ
// everywhere then costs about what one that differs nowhere does.

// How many of the byte pairs differ.
std::size_t CountDifferingBytes(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength);
// The index of the first pair that differs, or nLength.
std::size_t FirstDifferingByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength);
// The index of the last pair that differs, or nLength when none does.
std::size_t LastDifferingByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength);
// The index of the first pair that is equal, or nLength.
std::size_t FirstEqualByte(const std::uint8_t* pA, const std::uint8_t* pB, std::size_t nLength);

}  // namespace corva
