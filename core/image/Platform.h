#pragma once

#include <bit>
#include <cstdint>

namespace corva {

// Records are copied byte for byte into the image, which is little-endian.
static_assert(std::endian::native == std::endian::little, "image records are laid out as host structs");

enum class ChipPlatform : int { R200 = 0, R220 = 1, R260 = 2 };
enum class PackMode : int { Normal = 0, McuOnly = 1, CpuOnly = 2 };

inline constexpr int kMaxRows = 8;
inline constexpr std::uint32_t kUpdfMagic = 0x46445055;  // "UPDF"

// The choices that decide which records an image carries and where they lie.
struct RecordSettings {
    ChipPlatform platform = ChipPlatform::R200;
    PackMode mode = PackMode::Normal;
    std::uint32_t nSysInfoAddr = 0;
    std::uint32_t nSysInfoGap = 0;
    std::uint32_t bFastboot = 0;  // 1 once a fastboot file was imported into row 2
    std::uint32_t dwFastbootWord28 = 0;
    std::uint32_t dwFastbootWord32 = 0;
};

}  // namespace corva
