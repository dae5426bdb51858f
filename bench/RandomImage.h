#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace corva::bench {

// The image the benchmarks work on: 64 MiB of the same pseudo-random bytes in every run.
inline constexpr std::size_t kImageBytes = 64U << 20;

inline const std::vector<std::uint8_t>& Image()
{
    static const std::vector<std::uint8_t> s_image = [] {
        std::vector<std::uint8_t> bytes(kImageBytes);
        std::mt19937 rng(1);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(rng());
        }
        return bytes;
    }();
    return s_image;
}

}  // namespace corva::bench
