#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/Manifest.h"
#include "core/project/ImageVerify.h"

namespace corva {

// A stretch of a dump, [nStart, nEnd) in its offsets, that the firmware writes at run time.
struct IgnoredRegion {
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    bool operator==(const IgnoredRegion&) const = default;
};

// How a full-chip dump holds an image: where it starts, whether what follows it must be erased,
// and the regions no one can expect.
struct ReadbackOptions {
    std::uint64_t nBase = 0;
    bool bTailAny = false;
    std::vector<IgnoredRegion> ignored;
};

// The dump's bytes after the image: erased, or how many are not and where the first is.
struct TailCheck {
    std::uint64_t nStart = 0;  // in the dump's offsets
    std::uint64_t nLength = 0;
    bool bChecked = false;     // false with --tail any
    std::uint64_t nNotErased = 0;
    std::optional<std::uint64_t> first;
    bool bReadFailed = false;
};

struct ReadbackRun {
    VerifyRun run;  // the image's bytes, at nBase, compared with the ignored regions passed over
    TailCheck tail;

    bool Same() const { return run.outcome && run.outcome->Same() && tail.nNotErased == 0 && !tail.bReadFailed; }
};

// The bytes of an image at nBase of a dump, each ignored region's replaced by 0: a comparison whose
// expected side is masked alike passes over them.
class CReadbackWindow : public IByteSource {
public:
    CReadbackWindow(const IByteSource& dump, std::uint64_t nBase, std::uint64_t nImageLength,
                    const std::vector<IgnoredRegion>& ignored);
    std::uint64_t Length() const override { return m_nLength; }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override;

private:
    const IByteSource& m_dump;
    std::uint64_t m_nBase;
    std::uint64_t m_nLength;
    std::vector<IgnoredRegion> m_ignored;  // in the image's offsets
};

// The ignored regions moved into an image at nBase, clipped to its nLength bytes.
std::vector<IgnoredRegion> RegionsInImage(const std::vector<IgnoredRegion>& ignored, std::uint64_t nBase, std::uint64_t nLength);
// Sets to 0 the bytes of a piece at nPos that lie in the regions.
void MaskRegions(const std::vector<IgnoredRegion>& regions, std::uint64_t nPos, std::uint8_t* pData, std::size_t nCount);

// Checks a dump against the build the manifest stores, its rows' bytes from rowPaths: the image
// (and its checksum) at options.nBase byte for byte outside the ignored regions, named by row
// and record as verify names them, and, unless bTailAny, every byte after it as 0xFF outside
// them. The padding the manifest names is part of the tail. The comparison's addresses are the
// image's, as verify gives them; the tail's are the dump's.
ReadbackRun VerifyReadback(const IByteSource& dump, const BuildManifest& manifest, const std::vector<std::string>& rowPaths,
                           const ReadbackOptions& options, const char* pszRowFormat);

// The dump's bytes after an image of nImageLength bytes at options.nBase, as VerifyReadback checks them.
TailCheck CheckReadbackTail(const IByteSource& dump, std::uint64_t nImageLength, const ReadbackOptions& options);

}  // namespace corva
