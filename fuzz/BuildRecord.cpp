#include "fuzz/BuildRecord.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/base/Sha256.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/dialog/HeadlessDialog.h"
#include "core/files/ByteSource.h"
#include "core/image/ImageBuild.h"
#include "core/image/ImageCompare.h"
#include "core/image/ManifestPlan.h"
#include "core/project/BuildDriver.h"
#include "core/project/ProjectFromWindow.h"
#include "fuzz/FuzzSupport.h"

namespace corva::fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bit by bit, so that it shares nothing with the table and ISA-L routines the build uses.
std::uint32_t ZlibCrc(const std::uint8_t* pData, std::size_t nLength)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < nLength; ++i) {
        crc ^= pData[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction turns the low bit into a mask: 1 gives all ones and xors the
            // polynomial in, 0 gives zero and leaves a plain shift. With no input the loops are
            // skipped and the result is 0.
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// Whole, through the portable routine, where the build fed its stream chunk by chunk through the
// fastest one the CPU has.
std::string Sha256Hex(const std::uint8_t* pData, std::size_t nLength)
{
    CSha256 sha(CSha256::EEngine::Portable);
    sha.Update(pData, nLength);
    return HexText(sha.Final());
}

Bytes FileBytes(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    // Tests the opening alone, so an empty file passes and gives an empty vector.
    FUZZ_CHECK(static_cast<bool>(in));
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

void CheckManifest(const CCorvaLogic& logic, const BuildManifest& manifest, const Bytes& image)
{
    const MergeState& st = logic.State();
    FUZZ_CHECK(manifest.nAlign == st.m_nAlign);
    FUZZ_CHECK(manifest.image.nLength == st.m_hdr.dwImageLen);
    FUZZ_CHECK(manifest.image.nLengthWithChecksum == image.size());
    FUZZ_CHECK(manifest.image.strSha256 == Sha256Hex(image.data(), image.size()));
    FUZZ_CHECK(manifest.image.dwCrc32 == ZlibCrc(image.data(), image.size()));
    std::uint32_t dwSum = 0;
    for (std::uint8_t b : image) {
        dwSum += b;
    }
    FUZZ_CHECK(manifest.image.dwSum == dwSum);

    FUZZ_CHECK(manifest.rows.size() == static_cast<std::size_t>(st.FileCount()));
    for (std::size_t i = 0; i < manifest.rows.size(); ++i) {
        const ManifestRow& row = manifest.rows[i];
        const FileEntry& entry = st.Entry(static_cast<int>(i));
        FUZZ_CHECK(row.nRow == static_cast<int>(i) + 1);
        FUZZ_CHECK(row.entry.dwOffset == entry.dwOffset && row.entry.dwSize == entry.dwSize);
        FUZZ_CHECK(std::uint64_t{entry.dwOffset} + entry.dwSize <= manifest.image.nLength);
        // The file's bytes, whatever later rows or records laid over them in the image.
        const Bytes file = FileBytes(st.m_strPath[i]);
        FUZZ_CHECK(file.size() >= entry.dwSize);
        FUZZ_CHECK(row.strSha256 == Sha256Hex(file.data(), entry.dwSize));
        FUZZ_CHECK(row.dwCrc32 == ZlibCrc(file.data(), entry.dwSize));
    }

    // The copies the map shows, each in the image, each with the CRC that the image holds there.
    const std::vector<ManifestRecordPlace> places = ManifestRecordPlaces(LayoutMapInputOf(logic));
    FUZZ_CHECK(manifest.records.size() == places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ManifestRecord& record = manifest.records[i];
        FUZZ_CHECK(record.strName == places[i].place.ReportName());
        FUZZ_CHECK(record.nStart == places[i].place.nOffset && record.nSize == places[i].place.nSize);
        FUZZ_CHECK(record.nStart + record.nSize <= image.size());
        FUZZ_CHECK(record.crc.has_value() == places[i].crcAt.has_value());
        if (record.crc) {
            const std::uint64_t nAt = *places[i].crcAt;
            FUZZ_CHECK(nAt >= record.nStart && nAt + 4 <= record.nStart + record.nSize);
            const std::uint32_t dwStored = image[nAt] | std::uint32_t{image[nAt + 1]} << 8 |
                                           std::uint32_t{image[nAt + 2]} << 16 | std::uint32_t{image[nAt + 3]} << 24;
            FUZZ_CHECK(*record.crc == dwStored);
        }
    }
}

void CheckVerifiesIdentical(const CCorvaLogic& logic, const CHeadlessWindow& wnd, const std::string& strTarget,
                            const Bytes& image)
{
    CHeadlessDialog replay;
    const BuildChoices choices = ChoicesFromWindow(logic, wnd, strTarget);
    const BuildReport report = CBuildDriver(replay.Window(), replay.Logic()).Run(choices, ReplayEnd::BeforeOutput);
    FUZZ_CHECK(report.outcome == BuildOutcome::Ready);

    const CMemoryByteSource found(image);
    CImageComparer comparer(found, {});
    const CImageWriter::Sink sink = [&comparer](const std::uint8_t* pData, std::size_t nCount) {
        return comparer.Feed(pData, nCount);
    };
    replay.Window().ClearMessages();
    std::optional<BuildPlan> plan = replay.Logic().PlanOfFields();
    FUZZ_CHECK(plan.has_value() && replay.Window().Messages().empty());
    CImageBuild build(std::move(*plan));
    FUZZ_CHECK(!build.BuildInto(sink));
    const CompareResult result = comparer.Finish();
    if (result.first) {
        std::fprintf(stderr, "verify: first difference at 0x%llx, lengths %llu and %llu\n",
                     static_cast<unsigned long long>(result.first->nAddress),
                     static_cast<unsigned long long>(result.nExpectedLength),
                     static_cast<unsigned long long>(result.nFoundLength));
    }
    FUZZ_CHECK(result.Same());
}

namespace {

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Everything a build reads of a plan, the open files aside.
bool SamePlans(const BuildPlan& a, const BuildPlan& b)
{
    const RecordSettings& x = a.settings;
    const RecordSettings& y = b.settings;
    const bool bSettings = x.platform == y.platform && x.mode == y.mode && x.nSysInfoAddr == y.nSysInfoAddr &&
                           x.nSysInfoGap == y.nSysInfoGap && x.bFastboot == y.bFastboot &&
                           x.dwFastbootWord28 == y.dwFastbootWord28 && x.dwFastbootWord32 == y.dwFastbootWord32;
    const bool bRows = a.rows.size() == b.rows.size() &&
                       std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), [](const PlanRow& r, const PlanRow& s) {
                           return SameBytes(r.entry, s.entry) && r.strPath == s.strPath && r.bBlank == s.bBlank;
                       });
    return bSettings && bRows && a.nImageLength == b.nImageLength && a.nAlign == b.nAlign &&
           SameBytes(a.words.m_hdr, b.words.m_hdr) && SameBytes(a.words.m_sysInfo, b.words.m_sysInfo) &&
           SameBytes(a.words.m_ldrHdr, b.words.m_ldrHdr) && SameBytes(a.words.m_sysInfoBlk, b.words.m_sysInfoBlk);
}

Bytes Render(BuildPlan plan)
{
    CImageBuild build(std::move(plan));
    Bytes bytes;
    FUZZ_CHECK(!build.BuildInto([&bytes](const std::uint8_t* pData, std::size_t nCount) {
        bytes.insert(bytes.end(), pData, pData + nCount);
        return true;
    }));
    return bytes;
}

}  // namespace

void CheckPlanOfManifest(const CCorvaLogic& logic, const CHeadlessWindow& wnd, const std::string& strTarget,
                         const BuildManifest& manifest, const Bytes& image)
{
    CHeadlessDialog replay;
    const BuildChoices choices = ChoicesFromWindow(logic, wnd, strTarget);
    FUZZ_CHECK(CBuildDriver(replay.Window(), replay.Logic()).Run(choices, ReplayEnd::BeforeOutput).outcome == BuildOutcome::Ready);
    std::optional<BuildPlan> replayed = replay.Logic().PlanOfFields();
    FUZZ_CHECK(replayed.has_value());
    // The words as the replay holds them before a build lays any, apart from the window's own.
    RecordWords replayedWords = replay.Logic().State();
    BuildPlan fromReplay{replayed->settings, replayed->rows, replayed->nImageLength, replayedWords};
    fromReplay.nAlign = replayed->nAlign;

    std::vector<std::string> paths;
    for (const PlanRow& row : fromReplay.rows) {
        paths.push_back(row.strPath);
    }
    RecordWords manifestWords;
    const BuildPlan fromManifest = PlanOfManifest(manifest, paths, manifestWords);
    FUZZ_CHECK(SamePlans(fromReplay, fromManifest));
    FUZZ_CHECK(Render(fromReplay) == image);
    FUZZ_CHECK(Render(fromManifest) == image);
}

}  // namespace corva::fuzz
