#include "core/image/ImageEncoder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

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

// Text records of up to 32 data bytes, each line starting at a multiple of 32 in the programmer's
// address space, so that no line crosses a 64 KiB segment whatever the base is.
class CRecordEncoder : public CImageEncoder {
public:
    CRecordEncoder(std::uint32_t dwBase, Sink sink) : m_nAddress(dwBase), m_sink(std::move(sink))
    {
        m_strText.reserve(kFlushBytes + 2 * kLineBytes + 64);
    }

    bool Write(const std::uint8_t* pData, std::size_t nCount) override
    {
        while (nCount > 0) {
            const std::size_t nRoom = kLineBytes - static_cast<std::size_t>((m_nAddress + m_nLine) % kLineBytes);
            const std::size_t n = std::min(nRoom, nCount);
            std::memcpy(m_abLine + m_nLine, pData, n);
            m_nLine += n;
            pData += n;
            nCount -= n;
            if (n == nRoom && !EndLine()) {
                return false;
            }
        }
        return true;
    }

    bool Finish() override
    {
        if (m_nLine > 0 && !EndLine()) {
            return false;
        }
        AppendEnd();
        return Flush();
    }

protected:
    // dwAddress is the line's first byte in the programmer's space; the check before the build
    // keeps every address within 32 bits.
    virtual void AppendData(std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) = 0;
    virtual void AppendEnd() = 0;

    void StartRecord(const char* pszStart)
    {
        m_strText += pszStart;
        m_nSum = 0;
    }
    void AppendByte(unsigned nByte)
    {
        constexpr char kDigits[] = "0123456789ABCDEF";
        nByte &= 0xFF;
        m_strText += kDigits[nByte >> 4];
        m_strText += kDigits[nByte & 0xF];
        m_nSum += nByte;
    }
    void AppendBytes(const std::uint8_t* pData, std::size_t nCount)
    {
        for (std::size_t i = 0; i < nCount; ++i) {
            AppendByte(pData[i]);
        }
    }
    // Programmers on both systems read either line end; CR LF is what they write themselves.
    void EndRecord(unsigned nChecksum)
    {
        AppendByte(nChecksum);
        m_strText += "\r\n";
    }
    unsigned Sum() const { return m_nSum; }

private:
    bool EndLine()
    {
        AppendData(static_cast<std::uint32_t>(m_nAddress), m_abLine, m_nLine);
        m_nAddress += m_nLine;
        m_nLine = 0;
        return m_strText.size() < kFlushBytes || Flush();
    }
    bool Flush()
    {
        const bool bOk = m_strText.empty() || m_sink(reinterpret_cast<const std::uint8_t*>(m_strText.data()), m_strText.size());
        m_strText.clear();
        return bOk;
    }

    std::uint64_t m_nAddress;  // of the line's first byte
    std::uint8_t m_abLine[kLineBytes] = {};
    std::size_t m_nLine = 0;
    std::string m_strText;
    unsigned m_nSum = 0;
    Sink m_sink;
};

// Intel HEX: type 04 records give the upper 16 address bits, type 00 records the data, type 01 ends.
class CIntelHexEncoder final : public CRecordEncoder {
public:
    using CRecordEncoder::CRecordEncoder;

private:
    void AppendData(std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) override
    {
        const std::uint32_t dwUpper = dwAddress >> 16;
        if (m_upper != dwUpper) {
            const std::uint8_t abUpper[] = {static_cast<std::uint8_t>(dwUpper >> 8), static_cast<std::uint8_t>(dwUpper)};
            Record(0x04, 0, abUpper, sizeof abUpper);
            m_upper = dwUpper;
        }
        Record(0x00, dwAddress & 0xFFFF, pData, nCount);
    }
    void AppendEnd() override { Record(0x01, 0, nullptr, 0); }

    void Record(unsigned nType, unsigned nAddress, const std::uint8_t* pData, std::size_t nCount)
    {
        StartRecord(":");
        AppendByte(static_cast<unsigned>(nCount));
        AppendByte(nAddress >> 8);
        AppendByte(nAddress);
        AppendByte(nType);
        AppendBytes(pData, nCount);
        EndRecord(0x100 - (Sum() & 0xFF));
    }

    std::optional<std::uint32_t> m_upper;
};

// Motorola S-record: an S0 header without text, S3 records with 32-bit addresses, and an S7 end
// record that names the base as the start address.
class CSRecordEncoder final : public CRecordEncoder {
public:
    CSRecordEncoder(std::uint32_t dwBase, Sink sink) : CRecordEncoder(dwBase, std::move(sink)), m_dwBase(dwBase)
    {
        Record("S0", 0, 2, nullptr, 0);
    }

private:
    void AppendData(std::uint32_t dwAddress, const std::uint8_t* pData, std::size_t nCount) override
    {
        Record("S3", dwAddress, 4, pData, nCount);
    }
    void AppendEnd() override { Record("S7", m_dwBase, 4, nullptr, 0); }

    void Record(const char* pszType, std::uint32_t dwAddress, int nAddressBytes, const std::uint8_t* pData,
                std::size_t nCount)
    {
        StartRecord(pszType);
        AppendByte(static_cast<unsigned>(nAddressBytes + nCount + 1));
        for (int k = nAddressBytes - 1; k >= 0; --k) {
            AppendByte(dwAddress >> (8 * k));
        }
        AppendBytes(pData, nCount);
        EndRecord(~Sum());
    }

    std::uint32_t m_dwBase;
};

}  // namespace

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
