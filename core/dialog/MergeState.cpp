/*
 * Prepares the merge state for a newly opened dialog and lists its rows for a build.
 */
#include "core/dialog/MergeState.h"

#include <cstring>

namespace corva {

void MergeState::InitForDialog()
{
    m_hdr.dwMagic = kUpdfMagic;
    m_hdr.nFileCount = 1;
    auto* pAfterCount = reinterpret_cast<unsigned char*>(&m_hdr) + 8;
    // Clears the header beyond its first eight bytes, so the magic and the count of one set above
    // survive.
    std::memset(pAfterCount, 0, sizeof(ImageHeader) - 8);
    m_nLabelId = kRowLabelIds;
    m_nOffsetId = kRowOffsetIds;
    m_nSizeId = kRowSizeIds;
    m_nPathId = kRowPathIds;
    m_nOpenId = kRowOpenIds;
    m_nAlign = 8;
    m_nSysInfoAddr = 0;
    m_nSysInfoGap = 0;
}

std::vector<PlanRow> MergeState::PlanRows() const
{
    std::vector<PlanRow> rows;
    for (int i = 0; i < FileCount() && i < kMaxRows; ++i) {
        rows.push_back({Entry(i), m_strPath[static_cast<std::size_t>(i)], nullptr});
    }
    return rows;
}

}  // namespace corva
