#include "core/base/Sha256.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

}  // namespace

CSha256::CSha256() : m_state(kInitial) {}

void CSha256::Block(const std::uint8_t* pBlock)
{
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 16; ++i) {
        w[i] = std::uint32_t{pBlock[4 * i]} << 24 | std::uint32_t{pBlock[4 * i + 1]} << 16 |
               std::uint32_t{pBlock[4 * i + 2]} << 8 | std::uint32_t{pBlock[4 * i + 3]};
    }
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = m_state;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                                 kRound[i] + w[i];
        const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> abcdefgh = {a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i) {
        m_state[i] += abcdefgh[i];
    }
}

void CSha256::Update(const void* pData, std::size_t nLength)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    m_nTotal += nLength;
    if (m_nBuffered != 0) {
        const std::size_t nTake = std::min(nLength, m_buffer.size() - m_nBuffered);
        std::memcpy(m_buffer.data() + m_nBuffered, pBytes, nTake);
        m_nBuffered += nTake;
        pBytes += nTake;
        nLength -= nTake;
        if (m_nBuffered < m_buffer.size()) {
            return;
        }
        Block(m_buffer.data());
        m_nBuffered = 0;
    }
    for (; nLength >= 64; pBytes += 64, nLength -= 64) {
        Block(pBytes);
    }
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
    last.Update(zeros.data(), (120 - last.m_nBuffered) % 64);
    std::array<std::uint8_t, 8> abLength{};
    for (std::size_t i = 0; i < 8; ++i) {
        abLength[i] = static_cast<std::uint8_t>(nBits >> (56 - 8 * i));
    }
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
        strText += kDigits[b >> 4];
        strText += kDigits[b & 0xF];
    }
    return strText;
}

}  // namespace corva
