#include "core/image/ImageEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace corva {

namespace {

constexpr std::size_t kLineBytes = 32;
// Text is handed on in pieces of about this size, so the file is written in few calls.
constexpr std::size_t kFlushBytes = std::size_t{64} << 10;

class CRawEncoder final : public CImageEncoder {
public:
    explicit CRawEncoder(Sink sink) : m_sink(std::move(sink)) {}
    bool Write(const std::uint8_t* pData, std::size_t nCount) override { return m_sink(pData, nCount); }
    bool Finish() override { return true; }

private:
    Sink m_sink;
};

// The two hex digits of every byte value, so that a byte costs one lookup and one store.
struct HexPairs {
    std::array<std::array<char, 2>, 256> pairs;

    constexpr HexPairs() : pairs()
    {
        constexpr char kDigits[] = "0123456789ABCDEF";
        for (std::size_t n = 0; n < 256; ++n) {
            pairs[n] = {kDigits[n >> 4], kDigits[n & 0xF]};
        }
    }
};
constexpr HexPairs kHexPairs;

// The text of one record, written through a pointer into room the caller made: the longest record
// (S3 with 32 data bytes) takes 2 + 2 * (1 + 4 + 32 + 1) + 2 = 80 characters.
class CRecordText {
public:
    explicit CRecordText(char* pText) : m_pText(pText) {}

    void Start(const char* pszStart, std::size_t nLength)
    {
        std::memcpy(m_pText, pszStart, nLength);
        m_pText += nLength;
    }
    void Byte(unsigned nByte)
    {
        nByte &= 0xFF;
        std::memcpy(m_pText, kHexPairs.pairs[nByte].data(), 2);
        m_pText += 2;
        m_nSum += nByte;
    }
    void Bytes(const std::uint8_t* pData, std::size_t nCount)
    {
        char* pText = m_pText;
        unsigned nSum = 0;
        std::size_t i = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time: split into nibbles, interleave them high first, and lift each
        // to its digit; the sum of absolute differences from zero adds the bytes up.
        const __m128i nibble = _mm_set1_epi8(0x0F);
        const __m128i nine = _mm_set1_epi8(9);
        const __m128i zeroDigit = _mm_set1_epi8('0');
        const __m128i letterStep = _mm_set1_epi8('A' - '0' - 10);
        const auto digits = [&](__m128i n) {
            return _mm_add_epi8(_mm_add_epi8(n, zeroDigit), _mm_and_si128(_mm_cmpgt_epi8(n, nine), letterStep));
        };
        __m128i sums = _mm_setzero_si128();
        for (; i + 16 <= nCount; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + i));
            const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
            const __m128i low = _mm_and_si128(bytes, nibble);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pText + 2 * i), digits(_mm_unpacklo_epi8(high, low)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pText + 2 * i + 16), digits(_mm_unpackhi_epi8(high, low)));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, _mm_setzero_si128()));
        }
        nSum += static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#endif
        for (; i < nCount; ++i) {
            std::memcpy(pText + 2 * i, kHexPairs.pairs[pData[i]].data(), 2);
            nSum += pData[i];
        }
        m_pText = pText + 2 * nCount;
        m_nSum += nSum;
    }
    // Programmers on both systems read either line end; CR LF is what they write themselves.
    char* End(unsigned nChecksum)
    {
        Byte(nChecksum);
        std::memcpy(m_pText, "\r\n", 2);
        return m_pText + 2;
    }
    unsigned Sum() const { return m_nSum; }

private:
    char* m_pText;
    unsigned m_nSum = 0;
};

constexpr std::size_t kLongestRecord = 80;

// Text records of up to 32 data bytes, each line starting at a multiple of 32 in the programmer's
// address space, so that no line crosses a 64 KiB segment whatever the base is.
class CRecordEncoder : public CImageEncoder {
public:
    CRecordEncoder(std::uint32_t dwBase, Sink sink)
        : m_nAddress(dwBase), m_text(std::make_unique<char[]>(kFlushBytes + 2 * kLongestRecord)), m_sink(std::move(sink))
    {
    }

    bool Write(const std::uint8_t* pData, std::size_t nCount) override
    {
        while (nCount > 0) {
            const std::size_t nRoom = kLineBytes - static_cast<std::size_t>((m_nAddress + m_nLine) % kLineBytes);
            // Whole lines go from the caller's bytes straight into text.
            if (m_nLine == 0 && nCount >= nRoom) {
                if (!EndLine(pData, nRoom)) {
                    return false;
                }
                pData += nRoom;
                nCount -= nRoom;
                continue;
            }
            const std::size_t n = std::min(nRoom, nCount);
            std::memcpy(m_abLine + m_nLine, pData, n);
            m_nLine += n;
            pData += n;
            nCount -= n;
            if (n == nRoom && !EndLine(m_abLine, m_nLine)) {
                return false;
            }
        }
        return true;
    }

    bool Skip(std::uint64_t nCount) override
    {
        // A line does not reach across a gap.
        if (m_nLine > 0 && !EndLine(m_abLine, m_nLine)) {
            return false;
        }
        m_nAddress += nCount;
        return true;
    }

    bool Finish() override
    {
        if (m_nLine > 0 && !EndLine(m_abLine, m_nLine)) {
            return false;
        }
        m_nText = static_cast<std::size_t>(AppendEnd(m_text.get() + m_nText) - m_text.get());
        return Flush();
    }

protected:
    // Each writes its record at pText and returns where the text now ends. dwAddress is the line's
    // first byte in the programmer's space; the check before the build keeps every address within
    // 32 bits.
    virtual char* AppendData(char* pText, std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) = 0;
    virtual char* AppendEnd(char* pText) = 0;

    // For the records a subclass writes before the first line.
    void AppendStart(const std::function<char*(char*)>& append)
    {
        m_nText = static_cast<std::size_t>(append(m_text.get() + m_nText) - m_text.get());
    }

private:
    bool EndLine(const std::uint8_t* pLine, std::size_t nCount)
    {
        m_nText = static_cast<std::size_t>(
            AppendData(m_text.get() + m_nText, static_cast<std::uint32_t>(m_nAddress), pLine, nCount) - m_text.get());
        m_nAddress += nCount;
        m_nLine = 0;
        return m_nText < kFlushBytes || Flush();
    }
    bool Flush()
    {
        const bool bOk = m_nText == 0 || m_sink(reinterpret_cast<const std::uint8_t*>(m_text.get()), m_nText);
        m_nText = 0;
        return bOk;
    }

    std::uint64_t m_nAddress;  // of the line's first byte
    std::uint8_t m_abLine[kLineBytes] = {};
    std::size_t m_nLine = 0;
    // Room for the flush size and the line (and, for S-records, the end record) that passes it.
    std::unique_ptr<char[]> m_text;
    std::size_t m_nText = 0;
    Sink m_sink;
};

// Intel HEX: type 04 records give the upper 16 address bits, type 00 records the data, type 01 ends.
class CIntelHexEncoder final : public CRecordEncoder {
public:
    using CRecordEncoder::CRecordEncoder;

private:
    char* AppendData(char* pText, std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) override
    {
        const std::uint32_t dwUpper = dwAddress >> 16;
        if (m_upper != dwUpper) {
            const std::uint8_t abUpper[] = {static_cast<std::uint8_t>(dwUpper >> 8), static_cast<std::uint8_t>(dwUpper)};
            pText = Record(pText, 0x04, 0, abUpper, sizeof abUpper);
            m_upper = dwUpper;
        }
        return Record(pText, 0x00, dwAddress & 0xFFFF, pData, nCount);
    }
    char* AppendEnd(char* pText) override { return Record(pText, 0x01, 0, nullptr, 0); }

    static char* Record(char* pText, unsigned nType, unsigned nAddress, const std::uint8_t* pData, std::size_t nCount)
    {
        CRecordText text(pText);
        text.Start(":", 1);
        text.Byte(static_cast<unsigned>(nCount));
        text.Byte(nAddress >> 8);
        text.Byte(nAddress);
        text.Byte(nType);
        text.Bytes(pData, nCount);
        return text.End(0x100 - (text.Sum() & 0xFF));
    }

    std::optional<std::uint32_t> m_upper;
};

// Motorola S-record: an S0 header without text, S3 records with 32-bit addresses, and an S7 end
// record that names the base as the start address.
class CSRecordEncoder final : public CRecordEncoder {
public:
    CSRecordEncoder(std::uint32_t dwBase, Sink sink) : CRecordEncoder(dwBase, std::move(sink)), m_dwBase(dwBase)
    {
        AppendStart([](char* pText) { return Record(pText, "S0", 0, 2, nullptr, 0); });
    }

private:
    char* AppendData(char* pText, std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) override
    {
        return Record(pText, "S3", dwAddress, 4, pData, nCount);
    }
    char* AppendEnd(char* pText) override { return Record(pText, "S7", m_dwBase, 4, nullptr, 0); }

    static char* Record(char* pText, const char* pszType, std::uint32_t dwAddress, int nAddressBytes,
                        const std::uint8_t* pData, std::size_t nCount)
    {
        CRecordText text(pText);
        text.Start(pszType, 2);
        text.Byte(static_cast<unsigned>(nAddressBytes + nCount + 1));
        for (int k = nAddressBytes - 1; k >= 0; --k) {
            text.Byte(dwAddress >> (8 * k));
        }
        text.Bytes(pData, nCount);
        return text.End(~text.Sum());
    }

    std::uint32_t m_dwBase;
};

}  // namespace

bool CImageEncoder::Skip(std::uint64_t nCount)
{
    const std::vector<std::uint8_t> erased(static_cast<std::size_t>(std::min<std::uint64_t>(nCount, kFlushBytes)), 0xFF);
    for (std::uint64_t nDone = 0; nDone < nCount;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(nCount - nDone, erased.size()));
        if (!Write(erased.data(), n)) {
            return false;
        }
        nDone += n;
    }
    return true;
}

std::unique_ptr<CImageEncoder> CImageEncoder::Make(ImageFormat format, std::uint32_t dwBase, Sink sink)
{
    switch (format) {
    case ImageFormat::IntelHex:
        return std::make_unique<CIntelHexEncoder>(dwBase, std::move(sink));
    case ImageFormat::SRecord:
        return std::make_unique<CSRecordEncoder>(dwBase, std::move(sink));
    case ImageFormat::Binary:
        break;
    }
    return std::make_unique<CRawEncoder>(std::move(sink));
}

}  // namespace corva
