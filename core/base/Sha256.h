#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace corva {

// SHA-256, fed piece by piece, so a manifest hashes the image and its rows in the one pass that
// writes them.
class CSha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    CSha256();
    void Update(const void* pData, std::size_t nLength);
    // The digest of everything fed so far; the object is left as it was.
    Digest Final() const;

private:
    void Block(const std::uint8_t* pBlock);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_nBuffered = 0;
    std::uint64_t m_nTotal = 0;
};

// Lower-case hex, two digits a byte.
std::string HexText(const CSha256::Digest& digest);

}  // namespace corva
