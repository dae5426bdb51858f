#include <algorithm>
#include <memory>

#include "core/dialog/CorvaLogic.h"
#include "core/dialog/FileResultCache.h"
#include "core/image/RowFindingText.h"

namespace corva {

namespace {

// The sniffs made, each for a file as it was then; a new sniff of a row's path replaces the old.
CFileResultCache<RowSniffKey, std::vector<RowFinding>>& RowSniffs()
{
    static CFileResultCache<RowSniffKey, std::vector<RowFinding>> s_cache(
        4 * kMaxRows, [](const RowSniffKey& a, const RowSniffKey& b) {
            return a.file.strPath == b.file.strPath && a.role.nRow == b.role.nRow;
        });
    return s_cache;
}

}  // namespace

std::vector<Message> CCorvaLogic::RowFileNotes() const
{
    const ChipPlatform platform = CurrentPlatform();
    const PackMode mode = CurrentPackMode();
    bool bUpdateRowSeen = false;
    std::vector<Message> notes;
    for (int i = 0; i < m_st.FileCount(); ++i) {
        const std::string& strPath = m_st.m_strPath[static_cast<std::size_t>(i)];
        auto file = std::make_shared<CInputFile>();
        if (strPath.empty() || !IsPathShown(i) || !m_wnd.OpenChosenFile(strPath, *file)) {
            continue;
        }
        // The first row from row 3 on that begins with "UPDF", as the R200 SYSINFO record takes it.
        const bool bUpdateRow = platform == ChipPlatform::R200 && i >= 2 && !bUpdateRowSeen &&
                                m_st.Entry(i).dwLeadWord == kUpdfMagic;
        bUpdateRowSeen = bUpdateRowSeen || bUpdateRow;
        const RowSniffKey key{{strPath, file->Identity(), file->GetLength(), LastWriteTicks(strPath)},
                              {platform, mode, m_st.m_nSysInfoAddr, m_st.m_nSysInfoGap, i + 1, bUpdateRow}};
        auto& cache = RowSniffs();
        std::optional<std::vector<RowFinding>> found = cache.Find(key);
        if (!found && std::find(m_rowSniffs.begin(), m_rowSniffs.end(), key) == m_rowSniffs.end()) {
            m_rowSniffs.push_back(key);
            // The result is kept even when the window has gone, or shows another file, by the time it ends.
            m_wnd.RunInBackground([file, key, &cache] { cache.Store(key, SniffRowFile(*file, key.file.strPath, key.role)); },
                                  [this, key] { std::erase(m_rowSniffs, key); });
            found = cache.Find(key);
        }
        for (const RowFinding& finding : found.value_or(std::vector<RowFinding>())) {
            notes.push_back(RowFindingMessage(i + 1, strPath, key.file.nLength, finding));
        }
    }
    return notes;
}

}  // namespace corva
