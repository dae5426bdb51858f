#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corva::fuzz {

// Takes a fuzz input front to back; a read past the end yields zeros, so every input, the empty
// one included, decodes to some case, and seed files can be written by hand.
class CFuzzReader {
public:
    explicit CFuzzReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::uint8_t Byte()
    {
        return m_nPos < m_data.size() ? m_data[m_nPos++] : 0;
    }
    // Little-endian; the reads are sequenced one by one.
    std::uint16_t U16()
    {
        const unsigned nLow = Byte();
        return static_cast<std::uint16_t>(nLow | (unsigned{Byte()} << 8));
    }
    std::uint32_t U32()
    {
        const std::uint32_t dwLow = U16();
        return dwLow | (std::uint32_t{U16()} << 16);
    }
    // Up to nCount bytes, fewer at the end.
    std::span<const std::uint8_t> Bytes(std::size_t nCount)
    {
        const std::size_t nTake = nCount < Remaining() ? nCount : Remaining();
        const std::span<const std::uint8_t> bytes = m_data.subspan(m_nPos, nTake);
        m_nPos += nTake;
        return bytes;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(Remaining()); }
    std::size_t Remaining() const { return m_data.size() - m_nPos; }

    // One of the entries of a table, chosen by the next byte.
    template <typename T, std::size_t N>
    const T& Pick(const T (&table)[N])
    {
        return table[Byte() % N];
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_nPos = 0;
};

}  // namespace corva::fuzz
