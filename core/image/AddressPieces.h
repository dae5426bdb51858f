#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/base/Message.h"

namespace corva {

// A reader of HEX, S-record or ELF files hands each run of bytes it finds here, with the address
// the bytes go to and the line that gave them (0 where the format has no lines). A message stops
// the reading and becomes its result.
using PieceSink =
    std::function<std::optional<Message>(std::uint64_t nAddress, const std::uint8_t* pData, std::size_t nCount, std::uint64_t nLine)>;

// The addresses a file gives bytes to, where HEX and S-record files address them: 32 bits.
inline constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

}  // namespace corva
