/*
 * Builds the bytes a build should have written as a plain sequence of overlapping writes into one
 * buffer. MakeExpectedImage lays header, table, rows and records in that order, and a later write
 * wins where two overlap, so the order is part of the result. The writes go through Put, which
 * clips them at the image's end. CRCs are taken at fixed points between the writes: on R200 before
 * the records are laid, on R260 after them.
 */
#include "fuzz/ExpectedImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string>

#include "core/base/Crc.h"
#include "fuzz/FuzzSupport.h"

namespace corva::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Distance between the places in row 1 where the second header copy is looked for.
constexpr std::uint64_t kBurnImageStep = 4096;

Bytes ReadFile(const std::string& strPath, std::size_t nMax)
{
    std::ifstream in(strPath, std::ios::binary);
    Bytes bytes(nMax);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(nMax));
    // A short file leaves fewer bytes than asked for, and one that did not open leaves none;
    // neither is an error here.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A write into the image; what lies past its end is dropped.
void Put(Bytes& image, std::uint64_t nOffset, const void* pData, std::size_t nSize)
{
    if (nSize == 0 || nOffset >= image.size()) {
        return;
    }
    // The test above keeps the subtraction from wrapping. Twelve bytes at offset 4090 of a
    // 4096-byte image are cut to six.
    const auto nCount = static_cast<std::size_t>(std::min<std::uint64_t>(nSize, image.size() - nOffset));
    std::memcpy(image.data() + nOffset, pData, nCount);
}

void PutWord(Bytes& image, std::uint64_t nOffset, std::uint32_t dwWord)
{
    Put(image, nOffset, &dwWord, sizeof dwWord);
}

void PutBurnImageHeaders(Bytes& image, const MergeState& st)
{
    const Bytes row1 = ReadFile(st.m_strPath[0], std::size_t{1} << 20);
    std::array<std::uint8_t, 32> block{};
    FUZZ_CHECK(row1.size() >= block.size());
    std::copy_n(row1.begin(), block.size(), block.begin());
    std::uint64_t nCopy = kBurnImageStep;
    // The second copy is the first multiple of the step where the 32 bytes equal those at the
    // start of row 1.
    while (!std::equal(block.begin(), block.end(), row1.begin() + static_cast<std::ptrdiff_t>(nCopy))) {
        nCopy += kBurnImageStep;
        FUZZ_CHECK(nCopy + block.size() <= row1.size());  // the build found a copy
    }
    // Patched after the search, which needs the block as the file has it. Bytes 16 to 27 take row
    // 2's offset and the two fastboot words.
    for (const auto& [nAt, dwWord] : {std::pair{16, st.Entry(1).dwOffset}, std::pair{20, st.m_dwFastbootWord28},
                                      std::pair{24, st.m_dwFastbootWord32}}) {
        std::memcpy(block.data() + nAt, &dwWord, sizeof dwWord);
    }
    // Covers the 28 bytes before the CRC field, the new words included, so it has to follow the
    // patching.
    const std::uint32_t dwCrc = BlockCrc32(block.data(), 28);
    std::memcpy(block.data() + 28, &dwCrc, sizeof dwCrc);
    Put(image, 0, block.data(), block.size());
    Put(image, nCopy, block.data(), block.size());
}

// Where the platform's record copies go, in the order they are laid; none in "MCU Only".
std::vector<std::uint64_t> RecordPlaces(const MergeState& st, ChipPlatform platform, PackMode mode)
{
    const std::uint64_t nAddr = st.m_nSysInfoAddr;
    const std::uint64_t nGap = st.m_nSysInfoGap;
    switch (platform) {
    case ChipPlatform::R200:
        // An address of zero or 0x3C000 selects the fixed pair, and the gap is then ignored.
        if (nAddr == 0 || nAddr == 0x3C000) {
            return {0x3C000, 0x3E000};
        }
        // A zero gap stands for 0x20000: address 0x40000 gives copies at 0x40000 and 0x60000.
        return {nAddr, nAddr + (nGap != 0 ? nGap : 0x20000)};
    case ChipPlatform::R220:
        return {0, 4096};
    case ChipPlatform::R260:
        if (mode == PackMode::McuOnly) {
            return {};
        }
        // The gap is taken as it is, so zero puts both copies in the same place.
        return {nAddr, nAddr + nGap};
    }
    return {};
}

}  // namespace

ExpectedImage MakeExpectedImage(const MergeState& st, ChipPlatform platform, PackMode mode)
{
    ExpectedImage expected;
    Bytes& image = expected.bytes;
    // Bytes that no later write reaches keep 0xFF.
    image.assign(st.m_hdr.dwImageLen, 0xFF);
    const int nRows = st.FileCount();

    if (platform == ChipPlatform::R200) {
        const std::uint32_t adwFixed[] = {kUpdfMagic, st.m_hdr.nFileCount, st.m_hdr.dwImageLen, 0, 0, 0};
        Put(image, 0, adwFixed, sizeof adwFixed);
    }
    if (platform == ChipPlatform::R200 || platform == ChipPlatform::R220) {
        for (int i = 0; i < nRows; ++i) {
            const FileEntry& entry = st.Entry(i);
            // The table follows the 24 header bytes with 12 bytes a row, so the third row (i = 2)
            // starts at 48.
            const std::uint64_t nAt = 24 + 12 * static_cast<std::uint64_t>(i);
            PutWord(image, nAt, entry.dwLeadWord);
            PutWord(image, nAt + 4, entry.dwOffset);
            PutWord(image, nAt + 8, entry.dwSize);
        }
    }
    for (int i = 0; i < nRows; ++i) {
        const FileEntry& entry = st.Entry(i);
        const Bytes file = ReadFile(st.m_strPath[static_cast<std::size_t>(i)], entry.dwSize);
        Put(image, entry.dwOffset, file.data(), file.size());
        // Done straight after row 1, so that later rows and the records can still cover the
        // rewritten headers.
        if (i == 0 && platform == ChipPlatform::R260 && st.m_bFastboot == 1) {
            PutBurnImageHeaders(image, st);
        }
    }

    const std::vector<std::uint64_t> places = RecordPlaces(st, platform, mode);
    if (platform == ChipPlatform::R200) {
        // The slots are zeroed first so that the CRC does not depend on the file data beneath
        // them; the real records go in after it is taken.
        const Bytes zeros(sizeof st.m_sysInfo, 0);
        for (const std::uint64_t nPlace : places) {
            Put(image, nPlace, zeros.data(), zeros.size());
        }
        CCrc32Mpeg2Stream imageCrc;
        imageCrc.Update(image.data(), image.size());
        expected.dwImageCrc = imageCrc.Value();
    }
    for (const std::uint64_t nPlace : places) {
        switch (platform) {
        case ChipPlatform::R200:
            Put(image, nPlace, &st.m_sysInfo, sizeof st.m_sysInfo);
            break;
        case ChipPlatform::R220:
            Put(image, nPlace, &st.m_ldrHdr, sizeof st.m_ldrHdr);
            break;
        case ChipPlatform::R260:
            Put(image, nPlace, &st.m_sysInfoBlk, sizeof st.m_sysInfoBlk);
            break;
        }
    }
    if (platform == ChipPlatform::R260) {
        CBlockCrc32Stream checksum;
        checksum.Update(image.data(), image.size());
        const std::uint32_t dwChecksum = checksum.Value();
        // The checksum is appended after it was computed, so it does not cover itself and the
        // image grows to four bytes more than dwImageLen.
        image.resize(image.size() + sizeof dwChecksum);
        std::memcpy(image.data() + image.size() - sizeof dwChecksum, &dwChecksum, sizeof dwChecksum);
    }
    return expected;
}

}  // namespace corva::fuzz
