/*
 * Computes SHA-256 over data that arrives in pieces of any length. Update keeps the part of a
 * block that is not yet full in a 64-byte buffer and passes whole blocks to a compression routine,
 * which the constructor picks once per object. The two routines, one in plain C++ and one using
 * the x86 SHA instructions, take and leave the state in the same word order, so nothing else
 * depends on the choice. Final pads a copy, so feeding can go on afterwards.
 */
#include "core/base/Sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace corva {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void BlocksPortable(std::uint32_t* pState, const std::uint8_t* pData, std::size_t nBlocks)
{
    for (; nBlocks != 0; --nBlocks, pData += 64) {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            // SHA-256 reads its words big-endian; putting them together from bytes gives the same
            // result on a host of either byte order.
            w[i] = std::uint32_t{pData[4 * i]} << 24 | std::uint32_t{pData[4 * i + 1]} << 16 |
                   std::uint32_t{pData[4 * i + 2]} << 8 | std::uint32_t{pData[4 * i + 3]};
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = pState[0], b = pState[1], c = pState[2], d = pState[3];
        std::uint32_t e = pState[4], f = pState[5], g = pState[6], h = pState[7];
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) +
                                     ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const std::uint32_t t2 =
                (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Each variable moves one place on, from h back to a, so the order matters: every
            // value must be copied before it is overwritten. Only e and a receive new sums.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        pState[0] += a;
        pState[1] += b;
        pState[2] += c;
        pState[3] += d;
        pState[4] += e;
        pState[5] += f;
        pState[6] += g;
        pState[7] += h;
    }
}

#if defined(__x86_64__) || defined(__i386__)

bool CpuHasShaExtensions()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // The call returns 0 where the CPU lacks the leaf. SSSE3 and SSE4.1 are asked for as well,
    // since the routine's byte shuffles and blends need them beside the SHA instructions.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool bSsse3 = (ecx & bit_SSSE3) != 0;
    const bool bSse41 = (ecx & bit_SSE4_1) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return bSsse3 && bSse41 && (ebx & bit_SHA) != 0;
}

// The state sits in two registers as ABEF and CDGH, the order the round instruction wants. Each
// step does four rounds on four message words, which it first derives from the sixteen before them.
__attribute__((target("sha,sse4.1"))) void BlocksShaExtensions(std::uint32_t* pState, const std::uint8_t* pData,
                                                                std::size_t nBlocks)
{
    // Reverses the bytes within each 32-bit lane, which turns the big-endian message words into
    // host order.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pState));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pState + 4));
    // The register names list the lanes from the highest down, so the loaded a, b, c, d reads as
    // DCBA.
    dcba = _mm_shuffle_epi32(dcba, 0xB1);                // CDAB
    hgfe = _mm_shuffle_epi32(hgfe, 0x1B);                // EFGH
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);       // ABEF
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);    // CDGH

    for (; nBlocks != 0; --nBlocks, pData += 64) {
        const __m128i abefSaved = abef;
        const __m128i cdghSaved = cdgh;
        __m128i msg[4];
        for (int i = 0; i < 4; ++i) {
            msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + 16 * i)), byteSwap);
        }
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            // The four registers form a ring of the last sixteen words. From i = 4 on, the slot to
            // be filled still holds W[t-16] to W[t-13], and the slots after it hold the next
            // twelve words in order.
            __m128i& words = msg[i % 4];
            if (i >= 4) {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time.
                words = _mm_sha256msg1_epu32(words, msg[(i + 1) % 4]);
                // Shifting the pair of registers by one word picks W[t-7] to W[t-4]. This must be
                // added before the msg2 step, which derives the upper two new words from the lower
                // two and so needs those complete.
                words = _mm_add_epi32(words, _mm_alignr_epi8(msg[(i + 3) % 4], msg[(i + 2) % 4], 4));
                words = _mm_sha256msg2_epu32(words, msg[(i + 3) % 4]);
            }
            __m128i sum =
                _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * i)));
            // Each instruction does two rounds and returns the new ABEF, while the old ABEF serves
            // as the new CDGH. The names are therefore swapped after this call and right again
            // after the second.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, sum);
            // The instruction reads only the two low lanes, so the sums for the other two rounds
            // are brought down.
            sum = _mm_shuffle_epi32(sum, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, sum);
        }
        abef = _mm_add_epi32(abef, abefSaved);
        cdgh = _mm_add_epi32(cdgh, cdghSaved);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);  // FEBA
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);  // DCHG
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState), _mm_blend_epi16(feba, dchg, 0xF0));  // DCBA
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState + 4), _mm_alignr_epi8(dchg, feba, 8));  // HGFE
}

CSha256::BlocksFn ShaExtensionsIfPresent()
{
    // The static keeps the answer, so the CPU is queried once per process, on first use.
    static const bool s_bPresent = CpuHasShaExtensions();
    return s_bPresent ? &BlocksShaExtensions : nullptr;
}

#else

CSha256::BlocksFn ShaExtensionsIfPresent()
{
    return nullptr;
}

#endif

// Best and ShaExtensions are treated alike here: both fall back to the portable routine. A caller
// that must know which one runs asks Available first.
CSha256::BlocksFn BlocksFor(CSha256::EEngine engine)
{
    if (engine != CSha256::EEngine::Portable) {
        if (const CSha256::BlocksFn pfn = ShaExtensionsIfPresent()) {
            return pfn;
        }
    }
    return &BlocksPortable;
}

}  // namespace

bool CSha256::Available(EEngine engine)
{
    return engine != EEngine::ShaExtensions || ShaExtensionsIfPresent() != nullptr;
}

CSha256::CSha256(EEngine engine) : m_state(kInitial), m_pfnBlocks(BlocksFor(engine)) {}

void CSha256::Update(const void* pData, std::size_t nLength)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    m_nTotal += nLength;
    // Between calls m_nBuffered stays below 64. A block begun earlier has to be completed and
    // compressed first, or the bytes would be hashed out of order; if the new piece does not fill
    // it, there is nothing more to do.
    if (m_nBuffered != 0) {
        const std::size_t nTake = std::min(nLength, m_buffer.size() - m_nBuffered);
        std::memcpy(m_buffer.data() + m_nBuffered, pBytes, nTake);
        m_nBuffered += nTake;
        pBytes += nTake;
        nLength -= nTake;
        if (m_nBuffered < m_buffer.size()) {
            return;
        }
        m_pfnBlocks(m_state.data(), m_buffer.data(), 1);
        m_nBuffered = 0;
    }
    // Whole blocks are read straight from the caller's memory without a copy. With fewer than 64
    // bytes left the count is 0 and the state stays as it is.
    m_pfnBlocks(m_state.data(), pBytes, nLength / 64);
    pBytes += nLength / 64 * 64;
    nLength %= 64;
    if (nLength != 0) {
        std::memcpy(m_buffer.data(), pBytes, nLength);
        m_nBuffered = nLength;
    }
}

CSha256::Digest CSha256::Final() const
{
    CSha256 last = *this;
    const std::uint64_t nBits = m_nTotal * 8;
    const std::uint8_t bEnd = 0x80;
    last.Update(&bEnd, 1);
    const std::array<std::uint8_t, 64> zeros{};
    // Zeros up to byte 56 of a block leave room for the 8-byte length. After a 3-byte message and
    // the end mark, 4 bytes are buffered, so (120 - 4) % 64 = 52 zeros follow. With 60 buffered,
    // 60 zeros run on into a further block.
    last.Update(zeros.data(), (120 - last.m_nBuffered) % 64);
    std::array<std::uint8_t, 8> abLength{};
    for (std::size_t i = 0; i < 8; ++i) {
        abLength[i] = static_cast<std::uint8_t>(nBits >> (56 - 8 * i));
    }
    // These eight bytes fill the block exactly, so Update compresses it and last.m_state holds the
    // final value.
    last.Update(abLength.data(), abLength.size());
    Digest digest{};
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            digest[4 * i + k] = static_cast<std::uint8_t>(last.m_state[i] >> (24 - 8 * k));
        }
    }
    return digest;
}

std::string HexText(const CSha256::Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string strText;
    for (std::uint8_t b : digest) {
        // The high half of the byte goes first, so 0x0a gives "0a".
        strText += kDigits[b >> 4];
        strText += kDigits[b & 0xF];
    }
    return strText;
}

}  // namespace corva
