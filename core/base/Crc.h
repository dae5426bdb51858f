#pragma once

#include <cstddef>
#include <cstdint>

namespace corva {

// CRC-32/MPEG-2: polynomial 0x04C11DB7, init 0xFFFFFFFF, MSB first, no final XOR. Byte-table
// reference routine.
std::uint32_t Crc32Mpeg2(const void* pData, std::uint32_t nLength);

// Bit-serial CRC engine: register width 8, 16 or 32; unit width 8, 16 or 32 (little-endian units).
// Consumes the whole units that fit in nLength bytes.
std::uint32_t CrcBitSerial(const void* pData, std::uint32_t nLength, std::uint32_t crc, int nRegisterWidth,
                           int nUnitWidth);

// Block CRC: polynomial 0x04C11DB7, init 0xFFFFFFFF, bytes LSB first, no final XOR or reflection.
// Reference routine built on CrcBitSerial.
std::uint32_t BlockCrc32(const void* pData, std::uint32_t nLength);

// Running forms for whole images, fed chunk by chunk; they use ISA-L where the build has it and
// the sliced tables of CrcSliced.h otherwise, and give the same values as the routines above.
class CCrc32Mpeg2Stream {
public:
    void Update(const void* pData, std::size_t nLength);
    std::uint32_t Value() const;

private:
    std::uint32_t m_state = 0;
};

class CBlockCrc32Stream {
public:
    void Update(const void* pData, std::size_t nLength);
    std::uint32_t Value() const;

private:
    std::uint32_t m_state = 0;
};

// CRC-32 as zlib's crc32() gives it (reflected, init and final XOR 0xFFFFFFFF): the check value
// any other tool can recompute, for manifests.
class CCrc32Stream {
public:
    void Update(const void* pData, std::size_t nLength);
    std::uint32_t Value() const { return m_state; }

private:
    std::uint32_t m_state = 0;
};

}  // namespace corva
