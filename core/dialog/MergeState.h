#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dialog/ControlIds.h"
#include "core/image/BuildPlan.h"

namespace corva {

// Everything the tool knows about the merge being prepared.
struct MergeState : RecordWords {
    std::array<std::string, kMaxRows> m_strPath;
    std::array<std::string, kMaxRows> m_strFileName;
    std::array<int, kMaxRows> m_nLabelId{};
    std::array<int, kMaxRows> m_nOffsetId{};
    std::array<int, kMaxRows> m_nSizeId{};
    std::array<int, kMaxRows> m_nPathId{};
    std::array<int, kMaxRows> m_nOpenId{};
    std::uint32_t m_nAlign = 0;
    std::uint32_t m_nSysInfoAddr = 0;
    std::uint32_t m_nSysInfoGap = 0;
    std::uint32_t m_bFastboot = 0;
    std::uint32_t m_dwFastbootWord32 = 0;
    std::uint32_t m_dwFastbootWord28 = 0;
    std::int32_t m_nRefreshRow = 0;

    // What the dialog's initialisation sets.
    void InitForDialog();

    FileEntry& Entry(int nRow) { return m_hdr.entries[static_cast<std::size_t>(nRow)]; }
    const FileEntry& Entry(int nRow) const { return m_hdr.entries[static_cast<std::size_t>(nRow)]; }
    int FileCount() const { return static_cast<int>(m_hdr.nFileCount); }
    // The choices of this state that decide the records, on a platform and mode.
    RecordSettings Settings(ChipPlatform platform, PackMode mode) const
    {
        return {platform, mode, m_nSysInfoAddr, m_nSysInfoGap, m_bFastboot, m_dwFastbootWord28, m_dwFastbootWord32};
    }
    // The rows in use as a build takes them, without open files.
    std::vector<PlanRow> PlanRows() const;
    // End of a row in 32-bit arithmetic, as every layout rule computes it.
    std::uint32_t RowEnd(int nRow) const { return Entry(nRow).dwOffset + Entry(nRow).dwSize; }
};

}  // namespace corva
