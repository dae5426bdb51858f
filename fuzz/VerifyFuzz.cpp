#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/files/ByteSource.h"
#include "core/image/ImageInspect.h"
#include "core/image/ImageRecords.h"
#include "core/image/ImageWriter.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/VerifyExpectations.h"

// Inspection of any bytes under any settings asks only for bytes that exist and reports only
// records inside the file; the same bytes, made into an image by the tool's record routines,
// inspect clean.

using namespace corva;
using corva::fuzz::CFuzzReader;

namespace {

// Images laid here stay small enough for a fast iteration.
constexpr std::uint64_t kMaxBuiltImage = std::uint64_t{1} << 20;
constexpr std::uint32_t kSysInfoSpecials[] = {0, 0x3C000, 0x1000, 0x10, 0x58, 0x80, 0xFFFFFF80, 0xFFFFFFFF};

// Holds inspection to its promise: every read lies within the bytes.
class CStrictByteSource : public IByteSource {
public:
    explicit CStrictByteSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Length() const override { return m_bytes.Length(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override
    {
        FUZZ_CHECK(nPos <= m_bytes.Length() && nCount <= m_bytes.Length() - nPos);
        return m_bytes.ReadAt(nPos, pBuffer, nCount);
    }

private:
    CMemoryByteSource m_bytes;
};

std::uint32_t SysInfoValue(CFuzzReader& in)
{
    switch (in.Byte() % 3) {
    case 0:
        return std::uint32_t{in.U16()} * 8;
    case 1:
        return in.Pick(kSysInfoSpecials);
    default:
        return in.U32();
    }
}

void CheckResultShape(const InspectResult& result, std::uint64_t nLength)
{
    FUZZ_CHECK(result.nFileLength == nLength);
    FUZZ_CHECK(result.nImageLength <= result.nFileLength);
    for (const InspectRecord& record : result.records) {
        FUZZ_CHECK(record.nOffset + record.nLength <= result.nFileLength);
    }
}

// Row 1 holds the bytes at offset 0; the image is long enough for the platform's records.
void CheckBuiltImage(const InspectSettings& settings, std::span<const std::uint8_t> row1)
{
    MergeState st;
    st.InitForDialog();
    st.m_nSysInfoAddr = settings.nSysInfoAddr;
    st.m_nSysInfoGap = settings.nSysInfoGap;
    std::uint64_t nLength = row1.size();
    for (const RecordPlace& place : PlatformRecordPlaces(st, settings.platform, settings.mode)) {
        nLength = std::max(nLength, place.nOffset + place.nSize);
    }
    if (nLength > kMaxBuiltImage) {
        return;
    }
    FileEntry& row = st.Entry(0);
    std::memcpy(&row.dwLeadWord, row1.data(), std::min<std::size_t>(row1.size(), sizeof row.dwLeadWord));
    row.dwSize = static_cast<std::uint32_t>(row1.size());
    st.m_hdr.dwImageLen = static_cast<std::uint32_t>(nLength);
    std::memset(&st.m_ldrHdr, 0xFF, sizeof st.m_ldrHdr);
    std::memcpy(st.m_ldrHdr.abHead.data(), row1.data(), std::min(row1.size(), st.m_ldrHdr.abHead.size()));

    CImageWriter writer(nLength);
    LayImageHeader(st, settings.platform, writer);
    writer.CopyBytes(0, row1.data(), row1.size());
    switch (settings.platform) {
    case ChipPlatform::R200:
        FUZZ_CHECK(!LaySysInfoRecord(st, {}, writer));
        break;
    case ChipPlatform::R220:
        LayLoaderHeader(st, writer);
        break;
    case ChipPlatform::R260:
        LaySysInfoBlock(st, settings.mode, writer);
        ImageChecksum(writer);
        break;
    }
    std::vector<std::uint8_t> image;
    FUZZ_CHECK(writer.RenderToMemory(image).Ok());
    FUZZ_CHECK(image.size() == nLength + (settings.platform == ChipPlatform::R260 ? 4 : 0));

    const InspectResult result = InspectImage(CStrictByteSource(image), settings);
    CheckResultShape(result, image.size());
    fuzz::BuiltLayout layout;
    layout.settings = settings;
    layout.bHeaderCovered = !row1.empty();
    const std::vector<std::string> failures = fuzz::UnexplainedFailures(result, layout);
    for (const std::string& strFailure : failures) {
        std::fprintf(stderr, "inspect: %s\n", strFailure.c_str());
    }
    FUZZ_CHECK(failures.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CFuzzReader in({pData, nSize});
    InspectSettings settings;
    settings.platform = static_cast<ChipPlatform>(in.Byte() % 3);
    settings.mode = static_cast<PackMode>(in.Byte() % 3);
    settings.nSysInfoAddr = SysInfoValue(in);
    settings.nSysInfoGap = SysInfoValue(in);
    const std::span<const std::uint8_t> rest = in.Rest();

    // A buffer of exactly the image's length, so the sanitizer sees any read past it.
    const auto bytes = std::make_unique<std::uint8_t[]>(rest.size());
    std::copy(rest.begin(), rest.end(), bytes.get());
    const std::span<const std::uint8_t> image(bytes.get(), rest.size());
    CheckResultShape(InspectImage(CStrictByteSource(image), settings), image.size());

    CheckBuiltImage(settings, image);
    return 0;
}
