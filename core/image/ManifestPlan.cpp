#include "core/image/ManifestPlan.h"

#include "core/image/BurnImageHeader.h"
#include "core/image/DecodedFile.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

bool OpenRow(const BuildPlan& plan, const std::string& strPath, CInputFile& file)
{
    return (plan.openRowFile ? plan.openRowFile(strPath, file) : file.Open(strPath)) && !DecodeRowFile(strPath, file);
}

// The header as a fresh window holds it for these rows: its fixed words and its file table.
void StartWords(RecordWords& words, const std::vector<PlanRow>& rows, std::uint32_t dwImageLen)
{
    words = RecordWords{};
    words.m_hdr.dwMagic = kUpdfMagic;
    words.m_hdr.nFileCount = static_cast<std::uint32_t>(rows.size());
    words.m_hdr.dwImageLen = dwImageLen;
    for (std::size_t i = 0; i < rows.size() && i < words.m_hdr.entries.size(); ++i) {
        words.m_hdr.entries[i] = rows[i].entry;
    }
}

}  // namespace

BuildPlan PlanOfManifest(const BuildManifest& manifest, const std::vector<std::string>& rowPaths, RecordWords& words,
                         RowFileOpener openRowFile)
{
    std::vector<PlanRow> rows;
    for (std::size_t i = 0; i < manifest.rows.size() && i < rowPaths.size(); ++i) {
        rows.push_back({manifest.rows[i].entry, rowPaths[i], nullptr});
    }
    // The image length is the window's 32-bit word; a last row past 4 GiB is refused by the build.
    const std::uint32_t dwImageLen = rows.empty() ? 0 : rows.back().entry.dwOffset + rows.back().entry.dwSize;
    StartWords(words, rows, dwImageLen);
    BuildPlan plan{manifest.settings, std::move(rows), dwImageLen, words};
    plan.nAlign = manifest.nAlign;
    plan.openRowFile = std::move(openRowFile);
    plan.settings.dwFastbootWord28 = 0;
    plan.settings.dwFastbootWord32 = 0;
    if (plan.settings.bFastboot == 1 && plan.rows.size() >= 2) {
        CInputFile fastboot;
        if (OpenRow(plan, plan.rows[1].strPath, fastboot)) {
            ReadAvailableWordBytes(fastboot, 28, plan.settings.dwFastbootWord28);
            ReadAvailableWordBytes(fastboot, 32, plan.settings.dwFastbootWord32);
        }
    }
    return plan;
}

LayoutMapInput MapInputOfPlan(const BuildPlan& plan)
{
    return {plan.rows, plan.settings, plan.nAlign, plan.burnImageCopyInRow1};
}

std::optional<std::uint64_t> BurnImageCopyOfRow1(const BuildPlan& plan)
{
    if (!PlatformFindsCopyInRow1(plan.settings) || plan.rows.empty()) {
        return std::nullopt;
    }
    CInputFile row1;
    return OpenRow(plan, plan.rows[0].strPath, row1) ? FindBurnImageCopy(row1) : std::nullopt;
}

}  // namespace corva
