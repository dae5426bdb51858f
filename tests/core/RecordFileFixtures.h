#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/NumberText.h"
#include "core/image/ImageEncoder.h"

// HEX, S-record and ELF files made byte by byte, so that a test shows exactly what it feeds the
// readers.
namespace corva::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes TextBytes(const std::string& strText)
{
    return Bytes(strText.begin(), strText.end());
}

// An Intel HEX line with its checksum, from its count, address, type and data bytes.
inline std::string HexLine(Bytes bytes)
{
    unsigned nSum = 0;
    for (std::uint8_t b : bytes) {
        nSum += b;
    }
    bytes.push_back(static_cast<std::uint8_t>(0x100 - (nSum & 0xFF)));
    std::string strLine = ":";
    for (std::uint8_t b : bytes) {
        strLine += FormatText("%02X", b);
    }
    return strLine + "\n";
}

// An S-record line of the type with its count and checksum, from its address and data bytes.
inline std::string SLine(char cType, Bytes addressAndData)
{
    addressAndData.insert(addressAndData.begin(), static_cast<std::uint8_t>(addressAndData.size() + 1));
    unsigned nSum = 0;
    for (std::uint8_t b : addressAndData) {
        nSum += b;
    }
    addressAndData.push_back(static_cast<std::uint8_t>(~nSum & 0xFF));
    std::string strLine = {'S', cType};
    for (std::uint8_t b : addressAndData) {
        strLine += FormatText("%02X", b);
    }
    return strLine + "\r\n";
}

inline const std::string kHexEnd = ":00000001FF\n";

// An ELF file in either class and byte order with the given sections; each section is loaded
// where its segment says when bSegments, at its own address otherwise.
struct ElfSection {
    std::uint32_t nType;   // 1 PROGBITS, 8 NOBITS
    std::uint64_t nFlags;  // 2 ALLOC
    std::uint64_t nAddress;
    Bytes contents;
    std::uint64_t nLoadAddress = 0;  // the segment's physical address, where there is one
};

class CElfBuilder {
public:
    CElfBuilder(bool b64, bool bBigEndian) : m_b64(b64), m_bBig(bBigEndian) {}

    Bytes Build(const std::vector<ElfSection>& sections, bool bSegments) const
    {
        const std::size_t nHeader = m_b64 ? 64 : 52;
        const std::size_t nPh = m_b64 ? 56 : 32;
        const std::size_t nSh = m_b64 ? 64 : 40;
        const std::size_t nSegments = bSegments ? sections.size() : 0;
        Bytes file(nHeader + nSegments * nPh, 0);
        std::vector<std::uint64_t> offsets;
        for (const ElfSection& section : sections) {
            offsets.push_back(file.size());
            if (section.nType != 8) {
                file.insert(file.end(), section.contents.begin(), section.contents.end());
            }
        }
        const std::uint64_t nShOff = file.size();
        file.resize(file.size() + (sections.size() + 1) * nSh, 0);
        const Bytes ident = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(m_b64 ? 2 : 1),
                             static_cast<std::uint8_t>(m_bBig ? 2 : 1), 1};
        std::copy(ident.begin(), ident.end(), file.begin());
        const std::size_t w = m_b64 ? 8 : 4;
        Put(file, 16, 2, 2);  // an executable
        Put(file, m_b64 ? 32 : 28, w, nSegments ? nHeader : 0);
        Put(file, m_b64 ? 40 : 32, w, nShOff);
        Put(file, m_b64 ? 54 : 42, 2, nPh);
        Put(file, m_b64 ? 56 : 44, 2, nSegments);
        Put(file, m_b64 ? 58 : 46, 2, nSh);
        Put(file, m_b64 ? 60 : 48, 2, sections.size() + 1);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const ElfSection& s = sections[i];
            const std::size_t at = nShOff + (i + 1) * nSh;
            Put(file, at + 4, 4, s.nType);
            Put(file, at + 8, w, s.nFlags);
            Put(file, at + (m_b64 ? 16 : 12), w, s.nAddress);
            Put(file, at + (m_b64 ? 24 : 16), w, offsets[i]);
            Put(file, at + (m_b64 ? 32 : 20), w, s.contents.size());
            if (nSegments) {
                const std::size_t ph = nHeader + i * nPh;
                Put(file, ph, 4, 1);
                Put(file, ph + (m_b64 ? 8 : 4), w, offsets[i]);
                Put(file, ph + (m_b64 ? 16 : 8), w, s.nAddress);
                Put(file, ph + (m_b64 ? 24 : 12), w, s.nLoadAddress);
                Put(file, ph + (m_b64 ? 32 : 16), w, s.nType == 8 ? 0 : s.contents.size());
                Put(file, ph + (m_b64 ? 40 : 20), w, s.contents.size());
            }
        }
        return file;
    }
    void Put(Bytes& file, std::size_t nPos, std::size_t nWidth, std::uint64_t nValue) const
    {
        for (std::size_t i = 0; i < nWidth; ++i) {
            file[nPos + (m_bBig ? nWidth - 1 - i : i)] = static_cast<std::uint8_t>(nValue >> (8 * i));
        }
    }

private:
    bool m_b64;
    bool m_bBig;
};

// The image encoder's file of the bytes, addressed from dwBase.
inline Bytes EncodedImage(ImageFormat format, std::uint32_t dwBase, const Bytes& image)
{
    Bytes text;
    const auto encoder = CImageEncoder::Make(format, dwBase, [&](const std::uint8_t* p, std::size_t n) {
        text.insert(text.end(), p, p + n);
        return true;
    });
    encoder->Write(image.data(), image.size());
    encoder->Finish();
    return text;
}

}  // namespace corva::test
