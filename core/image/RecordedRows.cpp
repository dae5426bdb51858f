#include "core/image/RecordedRows.h"

#include <algorithm>

#include "core/image/Platforms.h"

namespace corva {

bool CRecordedRows::InspectFound(RecordKind kind) const
{
    return std::any_of(m_inspect.records.begin(), m_inspect.records.end(),
                       [&](const InspectRecord& record) { return record.part.kind == kind; });
}

void CRecordedRows::Tell(int nRow, std::optional<std::uint32_t> offset, std::optional<std::uint32_t> size, RecordKind source,
                         std::uint32_t dwLeadWord)
{
    auto it = std::find_if(m_layout.rows.begin(), m_layout.rows.end(), [&](const RecordedRow& row) { return row.nRow == nRow; });
    if (it == m_layout.rows.end()) {
        it = m_layout.rows.insert(std::upper_bound(m_layout.rows.begin(), m_layout.rows.end(), nRow,
                                                   [](int n, const RecordedRow& row) { return n < row.nRow; }),
                                  RecordedRow{nRow, {}, {}, dwLeadWord, source});
    }
    if (!it->offset && offset) {
        it->offset = offset;
    }
    if (!it->size && size) {
        it->size = size;
    }
}

RecordedLayout RowsRecordedInImage(const IByteSource& image, const RecordSettings& settings, const InspectResult& inspect)
{
    CRecordedRows rows(image, settings, inspect);
    for (const IRecordType* pRecord : PlatformRowFactRecords(settings.platform)) {
        pRecord->TellRows(rows);
    }
    return rows.Layout();
}

}  // namespace corva
