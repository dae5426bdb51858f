#include "core/project/PolicyCheck.h"

#include <algorithm>
#include <cmath>

#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

using ull = unsigned long long;

std::string Hex(std::uint64_t n)
{
    return FormatText("0x%08llX", static_cast<ull>(n));
}

std::string Range(std::uint64_t nStart, std::uint64_t nEnd)
{
    return Hex(nStart) + "-" + Hex(nEnd - 1);
}

struct RowSeen {
    int nRow = 0;
    std::string strName;
    std::uint32_t dwOffset = 0;
    std::uint32_t dwSize = 0;
};

std::vector<RowSeen> RowsOf(const LayoutMapInput& layout)
{
    std::vector<RowSeen> rows;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const PlanRow& row = layout.rows[i];
        if (!row.strPath.empty()) {
            rows.push_back({static_cast<int>(i) + 1, FileNameOf(row.strPath), row.entry.dwOffset, row.entry.dwSize});
        }
    }
    return rows;
}

std::string RowSubject(const RowSeen& row)
{
    return "row " + std::to_string(row.nRow) + " (" + row.strName + ")";
}

std::string PickedSubject(const PolicyRow& rule)
{
    return rule.nRow ? "row " + std::to_string(*rule.nRow) : "file " + *rule.file;
}

template <typename Row>
const Row* Picked(const std::vector<Row>& rows, const PolicyRow& rule, int (*number)(const Row&),
                  std::string (*name)(const Row&))
{
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& row) {
        return rule.nRow ? number(row) == *rule.nRow : name(row) == *rule.file;
    });
    return it == rows.end() ? nullptr : &*it;
}

const RowSeen* PickedRow(const std::vector<RowSeen>& rows, const PolicyRow& rule)
{
    return Picked<RowSeen>(rows, rule, [](const RowSeen& r) { return r.nRow; }, [](const RowSeen& r) { return r.strName; });
}

const ManifestRow* PickedRow(const std::vector<ManifestRow>& rows, const PolicyRow& rule)
{
    return Picked<ManifestRow>(rows, rule, [](const ManifestRow& r) { return r.nRow; },
                               [](const ManifestRow& r) { return FileNameOf(r.strFile); });
}

std::string Percent(double dValue)
{
    return FormatText("%.2f%%", dValue);
}

PolicyOutcome Growth(const PolicyRow& rule, const GrowthLimit& limit, const RowSeen* pRow, const BuildManifest& baseline)
{
    const std::string strRule = rule.strKey + ".max_growth";
    const ManifestRow* pOld = PickedRow(baseline.rows, rule);
    if (!pRow || !pOld) {
        return {strRule, pRow ? RowSubject(*pRow) : PickedSubject(rule), limit.strAsWritten,
                pRow ? "not in the baseline" : "absent", true, {}};
    }
    const std::uint64_t nOld = pOld->entry.dwSize;
    const std::uint64_t nGrowth = pRow->dwSize > nOld ? pRow->dwSize - nOld : 0;
    std::uint64_t nAllowed = limit.nBytes;
    std::string strLimit = Hex(limit.nBytes);
    if (limit.percent) {
        nAllowed = static_cast<std::uint64_t>(std::floor(static_cast<double>(nOld) * *limit.percent / 100.0));
        strLimit = limit.strAsWritten + " of " + Hex(nOld) + " = " + Hex(nAllowed);
    }
    const std::string strValue = Hex(nGrowth) + " (" + Hex(nOld) + " to " + Hex(pRow->dwSize) + ", +" +
                                 Percent(nOld ? 100.0 * static_cast<double>(nGrowth) / static_cast<double>(nOld) : 0.0) + ")";
    return {strRule, RowSubject(*pRow), strLimit, strValue, nGrowth <= nAllowed, {}};
}

void CheckRows(const Policy& policy, const std::vector<RowSeen>& rows, const std::optional<BuildManifest>& baseline,
               std::vector<PolicyOutcome>& out)
{
    for (const PolicyRow& rule : policy.rows) {
        const RowSeen* pRow = PickedRow(rows, rule);
        const std::string strSubject = pRow ? RowSubject(*pRow) : PickedSubject(rule);
        if (rule.maxSize) {
            out.push_back({rule.strKey + ".max_size", strSubject, Hex(*rule.maxSize), pRow ? Hex(pRow->dwSize) : "absent",
                           !pRow || pRow->dwSize <= *rule.maxSize, {}});
        }
        if (rule.maxGrowth && baseline) {
            out.push_back(Growth(rule, *rule.maxGrowth, pRow, *baseline));
        }
        if (rule.bRequired) {
            out.push_back({rule.strKey + ".required", strSubject, "present", pRow ? "present" : "absent", pRow != nullptr, {}});
        }
        if (rule.bForbidden) {
            out.push_back({rule.strKey + ".forbidden", strSubject, "absent", pRow ? "present" : "absent", pRow == nullptr, {}});
        }
    }
}

PolicyOutcome Overlaps(const LayoutMapInput& layout)
{
    PolicyOutcome outcome{"forbid.overlap", "rows", "no shared bytes", "none", true, {}};
    std::vector<std::string> subjects;
    std::vector<std::string> ranges;
    const std::vector<LayoutMapRow> map = MakeLayoutMap(layout.rows);
    for (const LayoutMapRow& row : map) {
        for (const int nOther : row.overlaps) {
            if (nOther <= row.nRow) {
                continue;
            }
            const LayoutMapRow& other = map[static_cast<std::size_t>(nOther - 1)];
            subjects.push_back("rows " + std::to_string(row.nRow) + " and " + std::to_string(nOther));
            ranges.push_back(Range(std::max<std::uint64_t>(row.dwOffset, other.dwOffset), std::min(row.nEnd, other.nEnd)));
        }
    }
    if (!subjects.empty()) {
        outcome.bPassed = false;
        outcome.strSubject = subjects.front();
        outcome.strValue = ranges.front();
        for (std::size_t i = 1; i < subjects.size(); ++i) {
            outcome.strSubject += ", " + subjects[i];
            outcome.strValue += ", " + ranges[i];
        }
    }
    return outcome;
}

PolicyOutcome RecordsOverRows(const LayoutMapInput& layout)
{
    PolicyOutcome outcome{"forbid.record_over_row", "records", "no record over a row's bytes", "none", true, {}};
    const LayoutMapView view = MakeLayoutMapView(layout);
    const std::vector<RecordMapPlace> places = MapRecordPlaces(layout);
    std::vector<std::string> subjects;
    std::vector<std::string> ranges;
    for (const MapBlock& record : view.blocks) {
        if (!record.bOverRow) {
            continue;
        }
        // The map names a record as the window does; reports use its English name.
        const auto place = std::find_if(places.begin(), places.end(), [&](const RecordMapPlace& p) {
            return p.place.nOffset == record.nStart && p.place.nOffset + p.place.nSize == record.nEnd;
        });
        const std::string strRecord = place != places.end() ? place->place.ReportName() : record.strName;
        for (const MapBlock& row : view.blocks) {
            const std::uint64_t nStart = std::max(row.nStart, record.nStart);
            const std::uint64_t nEnd = std::min(row.nEnd, record.nEnd);
            if (row.kind == MapBlockKind::Row && nStart < nEnd) {
                subjects.push_back(strRecord + " over row " + std::to_string(row.nRow));
                ranges.push_back(Range(nStart, nEnd));
            }
        }
    }
    if (!subjects.empty()) {
        outcome.bPassed = false;
        outcome.strSubject = subjects.front();
        outcome.strValue = ranges.front();
        for (std::size_t i = 1; i < subjects.size(); ++i) {
            outcome.strSubject += ", " + subjects[i];
            outcome.strValue += ", " + ranges[i];
        }
    }
    return outcome;
}

void CheckSettings(const FixedSettings& fixed, const LayoutMapInput& layout, const BuildManifest& baseline,
                   std::vector<PolicyOutcome>& out)
{
    const RecordSettings& now = layout.settings;
    const RecordSettings& then = baseline.settings;
    const auto Add = [&](const char* pszName, const std::string& strThen, const std::string& strNow) {
        out.push_back({std::string("settings_fixed.") + pszName, pszName, strThen + " as in the baseline", strNow,
                       strThen == strNow, {}});
    };
    if (fixed.bPlatform) {
        Add("platform", PlatformName(then.platform), PlatformName(now.platform));
    }
    if (fixed.bMode) {
        Add("mode", PackModeName(then.mode), PackModeName(now.mode));
    }
    if (fixed.bAlignment) {
        Add("alignment", Hex(baseline.nAlign), Hex(layout.nAlign));
    }
    if (fixed.bSysInfo) {
        Add("sysinfo_addr", Hex(then.nSysInfoAddr), Hex(now.nSysInfoAddr));
        Add("sysinfo_gap", Hex(then.nSysInfoGap), Hex(now.nSysInfoGap));
    }
}

}  // namespace

std::optional<std::string> RuleNeedingBaseline(const Policy& policy)
{
    for (const PolicyRow& rule : policy.rows) {
        if (rule.maxGrowth) {
            return rule.strKey + ".max_growth";
        }
    }
    if (policy.fixed.Any()) {
        return std::string("settings_fixed");
    }
    return std::nullopt;
}

std::vector<PolicyOutcome> CheckPolicy(const Policy& policy, const CheckedImage& image,
                                       const std::optional<BuildManifest>& baseline)
{
    std::vector<PolicyOutcome> out;
    const std::vector<RowSeen> rows = RowsOf(image.layout);
    if (policy.flashSize) {
        out.push_back({"flash_size", "image", Hex(*policy.flashSize), Hex(image.nFileLength),
                       image.nFileLength <= *policy.flashSize, {}});
    }
    if (policy.eraseBlock) {
        for (const RowSeen& row : rows) {
            out.push_back({"erase_block", RowSubject(row), "a multiple of " + Hex(*policy.eraseBlock), Hex(row.dwOffset),
                           row.dwOffset % *policy.eraseBlock == 0, {}});
        }
    }
    CheckRows(policy, rows, baseline, out);
    if (policy.bForbidOverlap) {
        out.push_back(Overlaps(image.layout));
    }
    if (policy.bForbidRecordOverRow) {
        out.push_back(RecordsOverRows(image.layout));
    }
    if (policy.bForbidWarning) {
        out.push_back({"forbid.warning", "build's warnings", "0", std::to_string(image.warnings.size()),
                       image.warnings.empty(), image.warnings});
    }
    if (baseline) {
        CheckSettings(policy.fixed, image.layout, *baseline, out);
    }
    return out;
}

}  // namespace corva
