#include "core/base/CrcSliced.h"

#include <array>

#include "core/base/CrcTable.h"

namespace corva {

namespace {

// Slicing by 16: table k gives the register's change from a byte followed by k zero bytes, so the
// 16 bytes of a step are looked up independently and their changes combined.
constexpr std::size_t kSlices = 16;
using SliceTables = std::array<CrcByteTable, kSlices>;

constexpr SliceTables MakeSliceTables(CrcBitOrder order)
{
    SliceTables tables{};
    tables[0] = MakeCrc32ByteTable(order);
    for (std::size_t k = 1; k < kSlices; ++k) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint32_t prev = tables[k - 1][i];
            tables[k][i] = order == CrcBitOrder::MsbFirst ? (prev << 8) ^ tables[0][prev >> 24]
                                                          : (prev >> 8) ^ tables[0][prev & 0xFF];
        }
    }
    return tables;
}

constexpr SliceTables kMsbFirst = MakeSliceTables(CrcBitOrder::MsbFirst);
constexpr SliceTables kReflected = MakeSliceTables(CrcBitOrder::Reflected);
static_assert(kMsbFirst[0][1] == 0x04C11DB7U && kReflected[0][128] == 0xEDB88320U);

// The four bytes of a word in the order the CRC takes them, looked up in tables nFirst, nFirst - 1, ...
std::uint32_t LookUpWord(const SliceTables& tables, std::size_t nFirst, std::uint32_t dwWord)
{
    return tables[nFirst][dwWord & 0xFF] ^ tables[nFirst - 1][(dwWord >> 8) & 0xFF] ^
           tables[nFirst - 2][(dwWord >> 16) & 0xFF] ^ tables[nFirst - 3][dwWord >> 24];
}

// Words read byte by byte, so that the host's byte order does not matter; compilers make one load
// of each.
std::uint32_t LittleEndianWord(const unsigned char* p)
{
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

std::uint32_t ByteSwap(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

}  // namespace

std::uint32_t Crc32MsbFirstSliced(std::uint32_t dwState, const void* pData, std::size_t nLength)
{
    const auto* p = static_cast<const unsigned char*>(pData);
    std::uint32_t reg = ~dwState;
    for (; nLength >= kSlices; nLength -= kSlices, p += kSlices) {
        // Bytes are taken first to last in either form; here the register's most significant byte
        // meets the first of them.
        reg = LookUpWord(kMsbFirst, 15, LittleEndianWord(p) ^ ByteSwap(reg)) ^
              LookUpWord(kMsbFirst, 11, LittleEndianWord(p + 4)) ^ LookUpWord(kMsbFirst, 7, LittleEndianWord(p + 8)) ^
              LookUpWord(kMsbFirst, 3, LittleEndianWord(p + 12));
    }
    for (; nLength > 0; --nLength, ++p) {
        reg = (reg << 8) ^ kMsbFirst[0][((reg >> 24) ^ *p) & 0xFF];
    }
    return ~reg;
}

std::uint32_t Crc32ReflectedSliced(std::uint32_t dwState, const void* pData, std::size_t nLength)
{
    const auto* p = static_cast<const unsigned char*>(pData);
    std::uint32_t reg = ~dwState;
    for (; nLength >= kSlices; nLength -= kSlices, p += kSlices) {
        // The register enters the step's first four bytes, its least significant byte first.
        reg = LookUpWord(kReflected, 15, LittleEndianWord(p) ^ reg) ^
              LookUpWord(kReflected, 11, LittleEndianWord(p + 4)) ^ LookUpWord(kReflected, 7, LittleEndianWord(p + 8)) ^
              LookUpWord(kReflected, 3, LittleEndianWord(p + 12));
    }
    for (; nLength > 0; --nLength, ++p) {
        reg = (reg >> 8) ^ kReflected[0][(reg ^ *p) & 0xFF];
    }
    return ~reg;
}

}  // namespace corva
