#include <algorithm>
#include <memory>
#include <mutex>

#include "core/dialog/CorvaLogic.h"
#include "core/image/RowFindingText.h"

namespace corva {

namespace {

// The sniffs made, each for a file as it was then. Opening a project makes the dialog, and its
// logic, anew; the files it names are often the ones sniffed a moment before.
class CRowSniffCache {
public:
    static CRowSniffCache& Instance()
    {
        static CRowSniffCache s_cache;
        return s_cache;
    }
    std::optional<std::vector<RowFinding>> Find(const RowSniffKey& key) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_found.begin(), m_found.end(), [&](const auto& found) { return found.first == key; });
        return it == m_found.end() ? std::nullopt : std::optional<std::vector<RowFinding>>(it->second);
    }
    void Store(const RowSniffKey& key, std::vector<RowFinding> findings)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_found, [&](const auto& found) {
            return found.first.file.strPath == key.file.strPath && found.first.role.nRow == key.role.nRow;
        });
        if (m_found.size() == kKept) {
            m_found.erase(m_found.begin());
        }
        m_found.emplace_back(key, std::move(findings));
    }

private:
    static constexpr std::size_t kKept = 4 * kMaxRows;
    mutable std::mutex m_mutex;
    std::vector<std::pair<RowSniffKey, std::vector<RowFinding>>> m_found;
};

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
        CRowSniffCache& cache = CRowSniffCache::Instance();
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
