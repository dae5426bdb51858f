#pragma once

#include <array>
#include <cstdint>

namespace corva {

// CRC-32 with polynomial 0x04C11DB7 runs either way: the register shifts left, taking each byte's
// most significant bit first, or it shifts right, taking bytes reflected (the polynomial reversed).
enum class CrcBitOrder { MsbFirst, Reflected };
using CrcByteTable = std::array<std::uint32_t, 256>;

// The register's change from one byte: entry i is what eight steps make of byte i standing in the
// end of the register that bits leave by. Built here once for the reference routine and the sliced
// tables alike.
constexpr CrcByteTable MakeCrc32ByteTable(CrcBitOrder order)
{
    CrcByteTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t reg = order == CrcBitOrder::MsbFirst ? i << 24 : i;
        for (int nBit = 0; nBit < 8; ++nBit) {
            if (order == CrcBitOrder::MsbFirst) {
                reg = (reg & 0x80000000U) != 0 ? (reg << 1) ^ 0x04C11DB7U : reg << 1;
            } else {
                reg = (reg & 1U) != 0 ? (reg >> 1) ^ 0xEDB88320U : reg >> 1;
            }
        }
        table[i] = reg;
    }
    return table;
}

}  // namespace corva
