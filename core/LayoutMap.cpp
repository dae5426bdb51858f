/*
 * Builds one row per file entry with its byte range, then compares the finished rows with each
 * other, so that two overlapping rows each list the other.
 */
#include "core/LayoutMap.h"

namespace corva {

std::vector<LayoutMapRow> MakeLayoutMap(const MergeState& st)
{
    std::vector<LayoutMapRow> rows;
    for (int i = 0; i < st.FileCount(); ++i) {
        const FileEntry& entry = st.Entry(i);
        rows.push_back({i + 1, entry.dwOffset, entry.dwSize, std::uint64_t{entry.dwOffset} + entry.dwSize,
                        st.m_strPath[static_cast<std::size_t>(i)], {}});
    }
    for (LayoutMapRow& row : rows) {
        for (const LayoutMapRow& other : rows) {
            // Empty rows share no bytes with anything.
            const bool bShare = other.nRow != row.nRow && row.dwSize != 0 && other.dwSize != 0 &&
                                row.dwOffset < other.nEnd && other.dwOffset < row.nEnd;
            // nEnd is exclusive: a row from 0 to 16 and one from 16 to 32 do not overlap.
            if (bShare) {
                row.overlaps.push_back(other.nRow);
            }
        }
    }
    return rows;
}

}  // namespace corva
