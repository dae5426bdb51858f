#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/dialog/MergeState.h"
#include "core/files/ByteSource.h"
#include "core/image/RecordDecode.h"
#include "core/image/ImageWriter.h"
#include "core/image/Platforms.h"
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

// Row 1's bytes as the open file a build reads its record words from: one file for the process,
// in memory where the system has such a folder, removed when the fuzzer ends.
class CRow1File {
public:
    CRow1File()
    {
        for (const char* pszFolder : {"/dev/shm", "/tmp"}) {
            std::string strTemplate = std::string(pszFolder) + "/corva-verify-fuzz-XXXXXX";
            const int fd = mkstemp(strTemplate.data());
            if (fd >= 0) {
                close(fd);
                m_strPath = strTemplate;
                return;
            }
        }
        FUZZ_CHECK(!"no folder for row 1's file");
    }
    ~CRow1File() { std::remove(m_strPath.c_str()); }

    std::shared_ptr<const CInputFile> Holding(std::span<const std::uint8_t> row1) const
    {
        std::FILE* pFile = std::fopen(m_strPath.c_str(), "wb");
        FUZZ_CHECK(pFile != nullptr);
        FUZZ_CHECK(std::fwrite(row1.data(), 1, row1.size(), pFile) == row1.size());
        FUZZ_CHECK(std::fclose(pFile) == 0);
        auto file = std::make_shared<CInputFile>();
        FUZZ_CHECK(file->Open(m_strPath));
        return file;
    }

private:
    std::string m_strPath;
};

// Row 1 holds the bytes at offset 0; the image is long enough for the platform's records.
void CheckBuiltImage(const InspectSettings& settings, std::span<const std::uint8_t> row1)
{
    MergeState st;
    st.InitForDialog();
    st.m_nSysInfoAddr = settings.nSysInfoAddr;
    st.m_nSysInfoGap = settings.nSysInfoGap;
    std::uint64_t nLength = row1.size();
    for (const RecordPlace& place : PlatformRecordPlaces(settings)) {
        nLength = std::max(nLength, place.nOffset + place.nSize);
    }
    if (nLength > kMaxBuiltImage) {
        return;
    }
    FileEntry& row = st.Entry(0);
    std::memcpy(&row.dwLeadWord, row1.data(), std::min<std::size_t>(row1.size(), sizeof row.dwLeadWord));
    row.dwSize = static_cast<std::uint32_t>(row1.size());
    st.m_hdr.dwImageLen = static_cast<std::uint32_t>(nLength);

    CImageWriter writer(nLength);
    BuildPlan plan{settings, st.PlanRows(), nLength, st};
    static const CRow1File s_row1File;
    plan.rows[0].file = s_row1File.Holding(row1);
    // The stages in a build's order, row 1's bytes between the first two.
    for (const RecordStage stage : {RecordStage::BeforeRows, RecordStage::AfterFirstRow, RecordStage::AfterRows}) {
        for (const IRecordType* pRecord : PlatformRecords(settings.platform)) {
            if (pRecord->Stage() == stage) {
                FUZZ_CHECK(!pRecord->Lay(plan, writer));
            }
        }
        if (stage == RecordStage::BeforeRows) {
            writer.CopyBytes(0, row1.data(), row1.size());
        }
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
