#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corva {

// A size in bytes up to 4 GiB as users write flash sizes: decimal, hexadecimal with 0x, or
// decimal with K or M (binary multiples). Nothing for any other text.
std::optional<std::uint64_t> SizeOfText(std::string_view strText);

// A size or an address as reports give them: "0x00001000".
std::string HexSize(std::uint64_t n);

}  // namespace corva
