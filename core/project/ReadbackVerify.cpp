#include "core/project/ReadbackVerify.h"

#include <algorithm>
#include <cstring>

namespace corva {

namespace {

constexpr std::size_t kTailChunk = std::size_t{1} << 20;

}  // namespace

std::vector<IgnoredRegion> RegionsInImage(const std::vector<IgnoredRegion>& ignored, std::uint64_t nBase, std::uint64_t nLength)
{
    std::vector<IgnoredRegion> regions;
    for (const IgnoredRegion& region : ignored) {
        const std::uint64_t nStart = std::max(region.nStart, nBase);
        const std::uint64_t nEnd = std::min(region.nEnd, nBase + nLength);
        if (nStart < nEnd) {
            regions.push_back({nStart - nBase, nEnd - nBase});
        }
    }
    return regions;
}

void MaskRegions(const std::vector<IgnoredRegion>& regions, std::uint64_t nPos, std::uint8_t* pData, std::size_t nCount)
{
    for (const IgnoredRegion& region : regions) {
        const std::uint64_t nStart = std::max(region.nStart, nPos);
        const std::uint64_t nEnd = std::min(region.nEnd, nPos + nCount);
        if (nStart < nEnd) {
            std::memset(pData + (nStart - nPos), 0, static_cast<std::size_t>(nEnd - nStart));
        }
    }
}

CReadbackWindow::CReadbackWindow(const IByteSource& dump, std::uint64_t nBase, std::uint64_t nImageLength,
                                 const std::vector<IgnoredRegion>& ignored)
    : m_dump(dump),
      m_nBase(nBase),
      m_nLength(dump.Length() > nBase ? std::min(nImageLength, dump.Length() - nBase) : 0),
      m_ignored(RegionsInImage(ignored, nBase, nImageLength))
{
}

std::size_t CReadbackWindow::ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const
{
    if (nPos >= m_nLength) {
        return 0;
    }
    const auto nWanted = static_cast<std::size_t>(std::min<std::uint64_t>(nCount, m_nLength - nPos));
    const std::size_t nRead = m_dump.ReadAt(m_nBase + nPos, pBuffer, nWanted);
    MaskRegions(m_ignored, nPos, static_cast<std::uint8_t*>(pBuffer), nRead);
    return nRead;
}

TailCheck CheckReadbackTail(const IByteSource& dump, std::uint64_t nImageLength, const ReadbackOptions& options)
{
    TailCheck tail;
    tail.nStart = options.nBase + nImageLength;
    tail.nLength = dump.Length() > tail.nStart ? dump.Length() - tail.nStart : 0;
    tail.bChecked = !options.bTailAny;
    if (!tail.bChecked) {
        return tail;
    }
    const std::vector<IgnoredRegion> regions = RegionsInImage(options.ignored, tail.nStart, tail.nLength);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(tail.nLength, kTailChunk)));
    for (std::uint64_t nPos = 0; nPos < tail.nLength;) {
        const auto nWanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), tail.nLength - nPos));
        const std::size_t nRead = dump.ReadAt(tail.nStart + nPos, chunk.data(), nWanted);
        if (nRead == 0) {
            tail.bReadFailed = true;
            return tail;
        }
        // Ignored bytes count as erased.
        for (const IgnoredRegion& region : regions) {
            const std::uint64_t nStart = std::max(region.nStart, nPos);
            const std::uint64_t nEnd = std::min(region.nEnd, nPos + nRead);
            if (nStart < nEnd) {
                std::memset(chunk.data() + (nStart - nPos), 0xFF, static_cast<std::size_t>(nEnd - nStart));
            }
        }
        for (std::size_t i = 0; i < nRead; ++i) {
            if (chunk[i] != 0xFF) {
                ++tail.nNotErased;
                if (!tail.first) {
                    tail.first = tail.nStart + nPos + i;
                }
            }
        }
        nPos += nRead;
    }
    return tail;
}

ReadbackRun VerifyReadback(const IByteSource& dump, const BuildManifest& manifest, const std::vector<std::string>& rowPaths,
                           const ReadbackOptions& options, const char* pszRowFormat)
{
    // The padding was programmed as 0xFF: the tail's rule holds it.
    BuildManifest unpadded = manifest;
    unpadded.form.padTo.reset();
    const std::uint64_t nImageLength = manifest.image.nLengthWithChecksum;
    const std::vector<IgnoredRegion> regions = RegionsInImage(options.ignored, options.nBase, nImageLength);
    const CReadbackWindow window(dump, options.nBase, nImageLength, options.ignored);
    ReadbackRun readback;
    readback.run = VerifyAgainstManifest(window, unpadded, rowPaths, pszRowFormat,
                                         [&regions](std::uint64_t nPos, std::uint8_t* pData, std::size_t nCount) {
                                             MaskRegions(regions, nPos, pData, nCount);
                                         });
    readback.tail = CheckReadbackTail(dump, nImageLength, options);
    return readback;
}

}  // namespace corva
