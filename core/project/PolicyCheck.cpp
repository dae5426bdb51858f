#include "core/project/PolicyCheck.h"

#include <algorithm>
#include <cmath>

#include "core/base/NumberText.h"
#include "core/base/SizeText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

std::string Range(std::uint64_t nStart, std::uint64_t nEnd)
{
    return HexSize(nStart) + "-" + HexSize(nEnd - 1);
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

const char* PresentOrAbsent(const RowSeen* pRow)
{
    return pRow ? texts::kReportPresent : texts::kReportAbsent;
}

std::string RowSubject(const RowSeen& row)
{
    return FormatText(texts::kFmtReportRow, row.nRow, row.strName.c_str());
}

std::string PickedSubject(const PolicyRow& rule)
{
    return rule.nRow ? FormatText(texts::kFmtReportPickedRow, *rule.nRow) : FormatText(texts::kFmtReportPickedFile, rule.file->c_str());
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

PolicyOutcome Growth(const PolicyRow& rule, const GrowthLimit& limit, const RowSeen* pRow, const BuildManifest& baseline)
{
    const std::string strRule = rule.strKey + ".max_growth";
    const ManifestRow* pOld = PickedRow(baseline.rows, rule);
    if (!pRow || !pOld) {
        return {strRule, pRow ? RowSubject(*pRow) : PickedSubject(rule), limit.strAsWritten,
                pRow ? texts::kReportNotInBaseline : texts::kReportAbsent, true, {}};
    }
    const std::uint64_t nOld = pOld->entry.dwSize;
    const std::uint64_t nGrowth = pRow->dwSize > nOld ? pRow->dwSize - nOld : 0;
    std::uint64_t nAllowed = limit.nBytes;
    std::string strLimit = HexSize(limit.nBytes);
    if (limit.percent) {
        nAllowed = static_cast<std::uint64_t>(std::floor(static_cast<double>(nOld) * *limit.percent / 100.0));
        strLimit = FormatText(texts::kFmtReportGrowthLimit, limit.strAsWritten.c_str(), HexSize(nOld).c_str(), HexSize(nAllowed).c_str());
    }
    const double dPercent = nOld ? 100.0 * static_cast<double>(nGrowth) / static_cast<double>(nOld) : 0.0;
    const std::string strValue =
        FormatText(texts::kFmtReportGrowth, HexSize(nGrowth).c_str(), HexSize(nOld).c_str(), HexSize(pRow->dwSize).c_str(), dPercent);
    return {strRule, RowSubject(*pRow), strLimit, strValue, nGrowth <= nAllowed, {}};
}

void CheckRows(const Policy& policy, const std::vector<RowSeen>& rows, const std::optional<BuildManifest>& baseline,
               std::vector<PolicyOutcome>& out)
{
    for (const PolicyRow& rule : policy.rows) {
        const RowSeen* pRow = PickedRow(rows, rule);
        const std::string strSubject = pRow ? RowSubject(*pRow) : PickedSubject(rule);
        if (rule.maxSize) {
            out.push_back({rule.strKey + ".max_size", strSubject, HexSize(*rule.maxSize), pRow ? HexSize(pRow->dwSize) : texts::kReportAbsent,
                           !pRow || pRow->dwSize <= *rule.maxSize, {}});
        }
        if (rule.maxGrowth && baseline) {
            out.push_back(Growth(rule, *rule.maxGrowth, pRow, *baseline));
        }
        if (rule.bRequired) {
            out.push_back({rule.strKey + ".required", strSubject, texts::kReportPresent, PresentOrAbsent(pRow), pRow != nullptr, {}});
        }
        if (rule.bForbidden) {
            out.push_back({rule.strKey + ".forbidden", strSubject, texts::kReportAbsent, PresentOrAbsent(pRow), pRow == nullptr, {}});
        }
    }
}

// Each shared or covered stretch found fails the rule: all of them named, in the order found.
void FailOnFound(PolicyOutcome& outcome, const std::vector<std::string>& subjects, const std::vector<std::string>& ranges)
{
    if (subjects.empty()) {
        return;
    }
    outcome.bPassed = false;
    outcome.strSubject = subjects.front();
    outcome.strValue = ranges.front();
    for (std::size_t i = 1; i < subjects.size(); ++i) {
        outcome.strSubject += texts::kReportListJoin + subjects[i];
        outcome.strValue += texts::kReportListJoin + ranges[i];
    }
}

PolicyOutcome Overlaps(const LayoutMapInput& layout)
{
    PolicyOutcome outcome{"forbid.overlap", texts::kReportRows, texts::kReportNoSharedBytes, texts::kReportNone, true, {}};
    std::vector<std::string> subjects;
    std::vector<std::string> ranges;
    const std::vector<LayoutMapRow> map = MakeLayoutMap(layout.rows);
    for (const LayoutMapRow& row : map) {
        for (const int nOther : row.overlaps) {
            if (nOther <= row.nRow) {
                continue;
            }
            const LayoutMapRow& other = map[static_cast<std::size_t>(nOther - 1)];
            subjects.push_back(FormatText(texts::kFmtReportRowPair, row.nRow, nOther));
            ranges.push_back(Range(std::max<std::uint64_t>(row.dwOffset, other.dwOffset), std::min(row.nEnd, other.nEnd)));
        }
    }
    FailOnFound(outcome, subjects, ranges);
    return outcome;
}

PolicyOutcome RecordsOverRows(const LayoutMapInput& layout)
{
    PolicyOutcome outcome{"forbid.record_over_row", texts::kReportRecords, texts::kReportNoRecordOverRow, texts::kReportNone, true, {}};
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
                subjects.push_back(FormatText(texts::kFmtReportRecordOverRow, strRecord.c_str(), row.nRow));
                ranges.push_back(Range(nStart, nEnd));
            }
        }
    }
    FailOnFound(outcome, subjects, ranges);
    return outcome;
}

void CheckSettings(const FixedSettings& fixed, const LayoutMapInput& layout, const BuildManifest& baseline,
                   std::vector<PolicyOutcome>& out)
{
    const RecordSettings& now = layout.settings;
    const RecordSettings& then = baseline.settings;
    const auto Add = [&](const char* pszName, const std::string& strThen, const std::string& strNow) {
        out.push_back({std::string("settings_fixed.") + pszName, pszName, FormatText(texts::kFmtReportAsInBaseline, strThen.c_str()), strNow,
                       strThen == strNow, {}});
    };
    if (fixed.bPlatform) {
        Add("platform", PlatformName(then.platform), PlatformName(now.platform));
    }
    if (fixed.bMode) {
        Add("mode", PackModeName(then.mode), PackModeName(now.mode));
    }
    if (fixed.bAlignment) {
        Add("alignment", HexSize(baseline.nAlign), HexSize(layout.nAlign));
    }
    if (fixed.bSysInfo) {
        Add("sysinfo_addr", HexSize(then.nSysInfoAddr), HexSize(now.nSysInfoAddr));
        Add("sysinfo_gap", HexSize(then.nSysInfoGap), HexSize(now.nSysInfoGap));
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
        out.push_back({"flash_size", texts::kReportImage, HexSize(*policy.flashSize), HexSize(image.nFileLength),
                       image.nFileLength <= *policy.flashSize, {}});
    }
    if (policy.eraseBlock) {
        for (const RowSeen& row : rows) {
            out.push_back({"erase_block", RowSubject(row), FormatText(texts::kFmtReportMultipleOf, HexSize(*policy.eraseBlock).c_str()), HexSize(row.dwOffset),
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
        out.push_back({"forbid.warning", texts::kReportBuildWarnings, "0", std::to_string(image.warnings.size()),
                       image.warnings.empty(), image.warnings});
    }
    if (baseline) {
        CheckSettings(policy.fixed, image.layout, *baseline, out);
    }
    return out;
}

}  // namespace corva
