#include "core/base/Crc.h"

#include <algorithm>
#include <array>

#include "core/base/CrcTable.h"

#ifdef CORVA_HAVE_ISAL
#include <isa-l/crc.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#else
#include "core/base/CrcSliced.h"
#endif

namespace corva {

namespace {

constexpr std::uint32_t kInit = 0xFFFFFFFF;

constexpr CrcByteTable kMpeg2Table = MakeCrc32ByteTable(CrcBitOrder::MsbFirst);
// Entry 1 of an MSB-first table is the polynomial itself and entry 2 that value shifted left once,
// so a table built in the wrong bit order stops the build.
static_assert(kMpeg2Table[1] == 0x04C11DB7 && kMpeg2Table[2] == 0x09823B6E && kMpeg2Table[255] == 0xB1F740B4);

std::uint32_t Mpeg2Update(std::uint32_t reg, const unsigned char* pBytes, std::size_t nLength)
{
    for (std::size_t i = 0; i < nLength; ++i) {
        // The register's top byte and the next data byte together pick the entry. From 0xFFFFFFFF,
        // a zero byte picks entry 255, giving 0xFFFFFF00 ^ 0xB1F740B4 = 0x4E08BFB4.
        reg = (reg << 8) ^ kMpeg2Table[((reg >> 24) ^ pBytes[i]) & 0xFF];
    }
    return reg;
}

// Test bit and polynomial form of the bit-serial engine, by register width. The form's top bit
// only flips the test bit just before it is shifted out, so (form * 2 + 1) is the polynomial.
struct BitSerialForm {
    int nRegisterWidth;
    int nTestBit;
    std::uint32_t dwForm;
};

// Doubled plus one and cut to the register width, the forms give 0x1D, 0x1021 and 0x04C11DB7.
constexpr std::array<BitSerialForm, 3> kBitSerialForms = {{
    {8, 7, 0x8E},
    {16, 15, 0x8810},
    {32, 31, 0x82608EDB},
}};

const BitSerialForm* FindForm(int nRegisterWidth)
{
    const auto it = std::find_if(kBitSerialForms.begin(), kBitSerialForms.end(),
                                 [nRegisterWidth](const BitSerialForm& f) { return f.nRegisterWidth == nRegisterWidth; });
    return it == kBitSerialForms.end() ? nullptr : &*it;
}

std::uint32_t BitReverse(std::uint32_t v)
{
    v = ((v >> 1) & 0x55555555U) | ((v & 0x55555555U) << 1);
    v = ((v >> 2) & 0x33333333U) | ((v & 0x33333333U) << 2);
    v = ((v >> 4) & 0x0F0F0F0FU) | ((v & 0x0F0F0F0FU) << 4);
    v = ((v >> 8) & 0x00FF00FFU) | ((v & 0x00FF00FFU) << 8);
    return (v >> 16) | (v << 16);
}

#ifdef CORVA_HAVE_ISAL
#if defined(__x86_64__)
__attribute__((target("avx"))) void ZeroUpperAvx()
{
    _mm256_zeroupper();
}

bool CpuHasAvx()
{
    static const bool bAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx") != 0);
    return bAvx;
}
#endif

// ISA-L's wide-vector CRC routines return with the upper halves of the vector registers dirty,
// and every SSE instruction after them (the SHA-256 of the same bytes) then runs at about half
// speed until they are cleared.
void CleanVectorState()
{
#if defined(__x86_64__)
    if (CpuHasAvx()) {
        ZeroUpperAvx();
    }
#endif
}
#endif

}  // namespace

std::uint32_t Crc32Mpeg2(const void* pData, std::uint32_t nLength)
{
    return Mpeg2Update(kInit, static_cast<const unsigned char*>(pData), nLength);
}

std::uint32_t CrcBitSerial(const void* pData, std::uint32_t nLength, std::uint32_t crc, int nRegisterWidth,
                           int nUnitWidth)
{
    const BitSerialForm* pForm = FindForm(nRegisterWidth);
    // An unsupported width is not reported: the caller gets its own crc back, as it also does when
    // no whole unit fits.
    if (pForm == nullptr || (nUnitWidth != 8 && nUnitWidth != 16 && nUnitWidth != 32)) {
        return crc;
    }
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    const std::uint32_t nUnitBytes = static_cast<std::uint32_t>(nUnitWidth) / 8;
    const std::uint32_t nUnits = nLength / nUnitBytes;
    std::uint32_t reg = crc;
    for (std::uint32_t n = 0; n < nUnits; ++n) {
        std::uint32_t u = 0;
        for (std::uint32_t k = 0; k < nUnitBytes; ++k) {
            // With the first byte lowest and bits taken from bit 0 up, a 32-bit unit feeds the
            // same bit sequence as its four bytes one at a time. BlockCrc32 relies on this to mix
            // unit widths.
            u |= static_cast<std::uint32_t>(pBytes[n * nUnitBytes + k]) << (8 * k);
        }
        for (int j = 0; j < nUnitWidth; ++j) {
            const std::uint32_t b = ((reg >> pForm->nTestBit) ^ (u >> j)) & 1U;
            // For widths 8 and 16, bits shifted past the register stay above it in reg; they do
            // not affect later steps, as only nTestBit is tested.
            reg = b != 0 ? ((reg ^ pForm->dwForm) << 1) | 1U : reg << 1;
        }
    }
    return reg;
}

std::uint32_t BlockCrc32(const void* pData, std::uint32_t nLength)
{
    const auto* pBytes = static_cast<const unsigned char*>(pData);
    std::uint32_t reg = kInit;
    // Splits the data at 4-byte address boundaries. Ten bytes starting one past a boundary run as
    // 3 single bytes, one 4-byte unit and 3 single bytes.
    const auto nMisalign = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pBytes) % 4);
    if (nMisalign != 0) {
        const std::uint32_t nHead = std::min(4 - nMisalign, nLength);
        reg = CrcBitSerial(pBytes, nHead, reg, 32, 8);
        pBytes += nHead;
        nLength -= nHead;
    }
    // Reached with empty input too, which yields 0xFFFFFFFF.
    if (nLength == 0) {
        return reg;
    }
    const std::uint32_t nMiddle = nLength & ~3U;
    if (nMiddle != 0) {
        reg = CrcBitSerial(pBytes, nMiddle, reg, 32, 32);
    }
    if (nLength != nMiddle) {
        reg = CrcBitSerial(pBytes + nMiddle, nLength - nMiddle, reg, 32, 8);
    }
    return reg;
}

// The running state is kept in the form ISA-L chains (the complemented register, reflected for
// the block CRC), so a fresh state of 0 stands for the initial register 0xFFFFFFFF either way.
void CCrc32Mpeg2Stream::Update(const void* pData, std::size_t nLength)
{
#ifdef CORVA_HAVE_ISAL
    m_state = crc32_ieee(m_state, static_cast<const unsigned char*>(pData), nLength);
    CleanVectorState();
#else
    m_state = Crc32MsbFirstSliced(m_state, pData, nLength);
#endif
}

std::uint32_t CCrc32Mpeg2Stream::Value() const
{
    // Undoes only the complement, since this CRC has no final XOR; with no data it gives
    // 0xFFFFFFFF, as Crc32Mpeg2 does.
    return ~m_state;
}

void CBlockCrc32Stream::Update(const void* pData, std::size_t nLength)
{
#ifdef CORVA_HAVE_ISAL
    m_state = crc32_gzip_refl(m_state, static_cast<const unsigned char*>(pData), nLength);
    CleanVectorState();
#else
    m_state = Crc32ReflectedSliced(m_state, pData, nLength);
#endif
}

std::uint32_t CBlockCrc32Stream::Value() const
{
    // The state is the mirror image of the register BlockCrc32 keeps, so after the complement its
    // bits are reversed to match.
    return BitReverse(~m_state);
}

// The reflected chaining state is zlib's CRC itself.
void CCrc32Stream::Update(const void* pData, std::size_t nLength)
{
#ifdef CORVA_HAVE_ISAL
    m_state = crc32_gzip_refl(m_state, static_cast<const unsigned char*>(pData), nLength);
    CleanVectorState();
#else
    m_state = Crc32ReflectedSliced(m_state, pData, nLength);
#endif
}

}  // namespace corva
