#include "core/project/ReleaseChanges.h"

#include <algorithm>
#include <array>

#include "core/base/NumberText.h"
#include "core/base/SizeText.h"
#include "core/base/Texts.h"
#include "core/files/FileIo.h"
#include "core/image/OutputForm.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

std::string RowWhere(const ManifestRow& row)
{
    return FormatText(texts::kFmtReportRow, row.nRow, FileNameOf(row.strFile).c_str());
}

const char* YesOrNo(std::uint32_t bSet)
{
    return bSet ? texts::kReportYes : texts::kReportNo;
}

std::string FormText(const OutputForm& form)
{
    return std::string(kImageFormatNames.at(static_cast<std::size_t>(form.format))) +
           (form.padTo ? FormatText(texts::kFmtReportPaddedTo, HexSize(*form.padTo).c_str()) : std::string()) +
           (form.format == ImageFormat::Binary ? std::string() : FormatText(texts::kFmtReportBase, HexSize(form.dwBase).c_str()));
}

void DiffSettings(const BuildManifest& a, const BuildManifest& b, std::vector<ReleaseChange>& out)
{
    const auto Add = [&](const char* pszName, const std::string& strOld, const std::string& strNew) {
        if (strOld != strNew) {
            out.push_back({ChangeKind::Setting, FormatText(texts::kFmtReportSetting, pszName), texts::kReportChanged, strOld, strNew, std::nullopt});
        }
    };
    Add("platform", PlatformName(a.settings.platform), PlatformName(b.settings.platform));
    Add("mode", PackModeName(a.settings.mode), PackModeName(b.settings.mode));
    Add("alignment", HexSize(a.nAlign), HexSize(b.nAlign));
    Add("sysinfo_addr", HexSize(a.settings.nSysInfoAddr), HexSize(b.settings.nSysInfoAddr));
    Add("sysinfo_gap", HexSize(a.settings.nSysInfoGap), HexSize(b.settings.nSysInfoGap));
    Add("fastboot", YesOrNo(a.settings.bFastboot), YesOrNo(b.settings.bFastboot));
    Add("output", FormText(a.form), FormText(b.form));
}

std::string RowPlace(const ManifestRow& row)
{
    return FormatText(texts::kFmtReportPlace, HexSize(row.entry.dwOffset).c_str(), HexSize(row.entry.dwSize).c_str());
}

void DiffRows(const BuildManifest& a, const BuildManifest& b, std::vector<ReleaseChange>& out)
{
    const auto Find = [](const BuildManifest& m, int nRow) -> const ManifestRow* {
        const auto it = std::find_if(m.rows.begin(), m.rows.end(), [&](const ManifestRow& r) { return r.nRow == nRow; });
        return it == m.rows.end() ? nullptr : &*it;
    };
    for (const ManifestRow& old : a.rows) {
        const ManifestRow* pNew = Find(b, old.nRow);
        if (!pNew) {
            out.push_back({ChangeKind::RowRemoved, RowWhere(old), texts::kReportRemoved, RowPlace(old), "", old.nRow});
            continue;
        }
        const std::string strWhere = RowWhere(*pNew);
        if (FileNameOf(old.strFile) != FileNameOf(pNew->strFile)) {
            out.push_back({ChangeKind::RowRenamed, strWhere, texts::kReportRenamed, FileNameOf(old.strFile), FileNameOf(pNew->strFile), old.nRow});
        }
        if (old.entry.dwOffset != pNew->entry.dwOffset) {
            out.push_back({ChangeKind::RowMoved, strWhere, texts::kReportMoved, HexSize(old.entry.dwOffset), HexSize(pNew->entry.dwOffset), old.nRow});
        }
        if (old.entry.dwSize != pNew->entry.dwSize) {
            out.push_back({ChangeKind::RowResized, strWhere, texts::kReportResized, HexSize(old.entry.dwSize), HexSize(pNew->entry.dwSize), old.nRow});
        } else if (old.strSha256 != pNew->strSha256) {
            out.push_back({ChangeKind::RowContents, strWhere, texts::kReportNewContents, old.strSha256, pNew->strSha256, old.nRow});
        } else if (old.strSourceSha256 != pNew->strSourceSha256) {
            out.push_back({ChangeKind::RowSource, strWhere, texts::kReportNewSource, old.strSourceSha256, pNew->strSourceSha256,
                           old.nRow});
        }
    }
    for (const ManifestRow& row : b.rows) {
        if (!Find(a, row.nRow)) {
            out.push_back({ChangeKind::RowAdded, RowWhere(row), texts::kReportAdded, "", RowPlace(row), row.nRow});
        }
    }
}

std::string RecordPlaceText(const ManifestRecord& record)
{
    return FormatText(texts::kFmtReportPlace, HexSize(record.nStart).c_str(), HexSize(record.nSize).c_str());
}

void DiffRecords(const BuildManifest& a, const BuildManifest& b, std::vector<ReleaseChange>& out)
{
    const auto Find = [](const BuildManifest& m, const std::string& strName) -> const ManifestRecord* {
        const auto it =
            std::find_if(m.records.begin(), m.records.end(), [&](const ManifestRecord& r) { return r.strName == strName; });
        return it == m.records.end() ? nullptr : &*it;
    };
    for (const ManifestRecord& old : a.records) {
        const ManifestRecord* pNew = Find(b, old.strName);
        if (!pNew) {
            out.push_back({ChangeKind::RecordRemoved, old.strName, texts::kReportRemoved, RecordPlaceText(old), "", std::nullopt});
            continue;
        }
        if (old.nStart != pNew->nStart) {
            out.push_back({ChangeKind::RecordMoved, old.strName, texts::kReportMoved, HexSize(old.nStart), HexSize(pNew->nStart), std::nullopt});
        }
        if (old.nSize != pNew->nSize) {
            out.push_back({ChangeKind::RecordResized, old.strName, texts::kReportResized, HexSize(old.nSize), HexSize(pNew->nSize), std::nullopt});
        }
        if (old.crc != pNew->crc) {
            out.push_back({ChangeKind::RecordCrc, old.strName, texts::kReportNewCrc, old.crc ? HexSize(*old.crc) : "", pNew->crc ? HexSize(*pNew->crc) : "",
                           std::nullopt});
        }
    }
    for (const ManifestRecord& record : b.records) {
        if (!Find(a, record.strName)) {
            out.push_back({ChangeKind::RecordAdded, record.strName, texts::kReportAdded, "", RecordPlaceText(record), std::nullopt});
        }
    }
}

std::string FieldText(const InspectField& field)
{
    if (field.IsWord()) {
        return FormatText("0x%08X", field.Word());
    }
    std::string str;
    for (const std::uint8_t b : field.bytes) {
        str += FormatText("%02X", b);
    }
    return str;
}

std::string RecordWhere(const InspectRecord& record)
{
    return record.strName;
}

}  // namespace

const char* ChangeKindName(ChangeKind kind)
{
    constexpr std::array<const char*, 14> kNames = {"row_added",    "row_removed",    "row_renamed",  "row_moved",
                                                    "row_resized",  "row_contents",   "row_source",   "setting",
                                                    "record_added", "record_removed", "record_moved", "record_resized",
                                                    "record_crc",   "field"};
    return kNames.at(static_cast<std::size_t>(kind));
}

std::vector<ReleaseChange> DiffManifests(const BuildManifest& a, const BuildManifest& b)
{
    std::vector<ReleaseChange> out;
    DiffSettings(a, b, out);
    DiffRows(a, b, out);
    DiffRecords(a, b, out);
    return out;
}

std::vector<ReleaseChange> DiffRecordFields(const InspectResult& a, const InspectResult& b)
{
    std::vector<ReleaseChange> out;
    const auto Find = [](const InspectResult& r, const RecordPart& part) -> const InspectRecord* {
        const auto it = std::find_if(r.records.begin(), r.records.end(), [&](const InspectRecord& x) { return x.part == part; });
        return it == r.records.end() ? nullptr : &*it;
    };
    for (const InspectRecord& old : a.records) {
        const InspectRecord* pNew = Find(b, old.part);
        if (!pNew) {
            out.push_back({ChangeKind::RecordRemoved, RecordWhere(old), texts::kReportRemoved, HexSize(old.nOffset), "", std::nullopt});
            continue;
        }
        if (old.nOffset != pNew->nOffset) {
            out.push_back({ChangeKind::RecordMoved, RecordWhere(old), texts::kReportMoved, HexSize(old.nOffset), HexSize(pNew->nOffset), std::nullopt});
        }
        for (const InspectField& field : old.fields) {
            const auto it = std::find_if(pNew->fields.begin(), pNew->fields.end(),
                                         [&](const InspectField& f) { return f.strName == field.strName; });
            if (it != pNew->fields.end() && it->bytes != field.bytes) {
                out.push_back({ChangeKind::Field, RecordWhere(old), field.strName, FieldText(field), FieldText(*it), std::nullopt});
            }
        }
    }
    for (const InspectRecord& record : b.records) {
        if (!Find(a, record.part)) {
            out.push_back({ChangeKind::RecordAdded, RecordWhere(record), texts::kReportAdded, "", HexSize(record.nOffset), std::nullopt});
        }
    }
    return out;
}

}  // namespace corva
