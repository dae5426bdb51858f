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

    // The routine that compresses the blocks. Best takes the x86 SHA instructions where the CPU has
    // them (several times faster on large images) and the portable one otherwise; the others are
    // for tests and benchmarks that compare the two.
    enum class EEngine { Best, Portable, ShaExtensions };
    static bool Available(EEngine engine);

    CSha256() : CSha256(EEngine::Best) {}
    // An engine that is not available gives the portable one.
    explicit CSha256(EEngine engine);
    void Update(const void* pData, std::size_t nLength);
    // The digest of everything fed so far; the object is left as it was.
    Digest Final() const;

    using BlocksFn = void (*)(std::uint32_t* pState, const std::uint8_t* pData, std::size_t nBlocks);

private:
    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_nBuffered = 0;
    std::uint64_t m_nTotal = 0;
    BlocksFn m_pfnBlocks;
};

// Lower-case hex, two digits a byte.
std::string HexText(const CSha256::Digest& digest);

}  // namespace corva
