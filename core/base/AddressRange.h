#pragma once

#include <cstdint>
#include <string>

namespace corva {

// The bytes from nStart up to nEnd (exclusive) as every range in the window and its notes reads:
// the first and the last byte, "0x3E000–0x3E057".
std::string AddressRangeText(std::uint64_t nStart, std::uint64_t nEnd);

}  // namespace corva
