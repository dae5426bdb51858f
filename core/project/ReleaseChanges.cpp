#include "core/project/ReleaseChanges.h"

#include <algorithm>
#include <array>

#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "core/image/OutputForm.h"
#include "core/project/ValueParsing.h"

namespace corva {

namespace {

using ull = unsigned long long;

std::string Hex(std::uint64_t n)
{
    return FormatText("0x%08llX", static_cast<ull>(n));
}

std::string RowWhere(const ManifestRow& row)
{
    return "row " + std::to_string(row.nRow) + " (" + FileNameOf(row.strFile) + ")";
}

std::string FormText(const OutputForm& form)
{
    return std::string(kImageFormatNames.at(static_cast<std::size_t>(form.format))) +
           (form.padTo ? ", padded to " + Hex(*form.padTo) : std::string()) +
           (form.format == ImageFormat::Binary ? std::string() : ", base " + Hex(form.dwBase));
}

void DiffSettings(const BuildManifest& a, const BuildManifest& b, std::vector<ReleaseChange>& out)
{
    const auto Add = [&](const char* pszName, const std::string& strOld, const std::string& strNew) {
        if (strOld != strNew) {
            out.push_back({ChangeKind::Setting, std::string("setting ") + pszName, "changed", strOld, strNew, std::nullopt});
        }
    };
    Add("platform", PlatformName(a.settings.platform), PlatformName(b.settings.platform));
    Add("mode", PackModeName(a.settings.mode), PackModeName(b.settings.mode));
    Add("alignment", Hex(a.nAlign), Hex(b.nAlign));
    Add("sysinfo_addr", Hex(a.settings.nSysInfoAddr), Hex(b.settings.nSysInfoAddr));
    Add("sysinfo_gap", Hex(a.settings.nSysInfoGap), Hex(b.settings.nSysInfoGap));
    Add("fastboot", a.settings.bFastboot ? "yes" : "no", b.settings.bFastboot ? "yes" : "no");
    Add("output", FormText(a.form), FormText(b.form));
}

std::string RowPlace(const ManifestRow& row)
{
    return Hex(row.entry.dwOffset) + " size " + Hex(row.entry.dwSize);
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
            out.push_back({ChangeKind::RowRemoved, RowWhere(old), "removed", RowPlace(old), "", old.nRow});
            continue;
        }
        const std::string strWhere = RowWhere(*pNew);
        if (FileNameOf(old.strFile) != FileNameOf(pNew->strFile)) {
            out.push_back({ChangeKind::RowRenamed, strWhere, "renamed", FileNameOf(old.strFile), FileNameOf(pNew->strFile), old.nRow});
        }
        if (old.entry.dwOffset != pNew->entry.dwOffset) {
            out.push_back({ChangeKind::RowMoved, strWhere, "moved", Hex(old.entry.dwOffset), Hex(pNew->entry.dwOffset), old.nRow});
        }
        if (old.entry.dwSize != pNew->entry.dwSize) {
            out.push_back({ChangeKind::RowResized, strWhere, "resized", Hex(old.entry.dwSize), Hex(pNew->entry.dwSize), old.nRow});
        } else if (old.strSha256 != pNew->strSha256) {
            out.push_back({ChangeKind::RowContents, strWhere, "new contents", old.strSha256, pNew->strSha256, old.nRow});
        }
    }
    for (const ManifestRow& row : b.rows) {
        if (!Find(a, row.nRow)) {
            out.push_back({ChangeKind::RowAdded, RowWhere(row), "added", "", RowPlace(row), row.nRow});
        }
    }
}

std::string RecordPlaceText(const ManifestRecord& record)
{
    return Hex(record.nStart) + " size " + Hex(record.nSize);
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
            out.push_back({ChangeKind::RecordRemoved, old.strName, "removed", RecordPlaceText(old), "", std::nullopt});
            continue;
        }
        if (old.nStart != pNew->nStart) {
            out.push_back({ChangeKind::RecordMoved, old.strName, "moved", Hex(old.nStart), Hex(pNew->nStart), std::nullopt});
        }
        if (old.nSize != pNew->nSize) {
            out.push_back({ChangeKind::RecordResized, old.strName, "resized", Hex(old.nSize), Hex(pNew->nSize), std::nullopt});
        }
        if (old.crc != pNew->crc) {
            out.push_back({ChangeKind::RecordCrc, old.strName, "new CRC", old.crc ? Hex(*old.crc) : "", pNew->crc ? Hex(*pNew->crc) : "",
                           std::nullopt});
        }
    }
    for (const ManifestRecord& record : b.records) {
        if (!Find(a, record.strName)) {
            out.push_back({ChangeKind::RecordAdded, record.strName, "added", "", RecordPlaceText(record), std::nullopt});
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
    constexpr std::array<const char*, 13> kNames = {"row_added",      "row_removed",  "row_renamed",   "row_moved",
                                                    "row_resized",    "row_contents", "setting",       "record_added",
                                                    "record_removed", "record_moved", "record_resized", "record_crc",
                                                    "field"};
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
            out.push_back({ChangeKind::RecordRemoved, RecordWhere(old), "removed", Hex(old.nOffset), "", std::nullopt});
            continue;
        }
        if (old.nOffset != pNew->nOffset) {
            out.push_back({ChangeKind::RecordMoved, RecordWhere(old), "moved", Hex(old.nOffset), Hex(pNew->nOffset), std::nullopt});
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
            out.push_back({ChangeKind::RecordAdded, RecordWhere(record), "added", "", Hex(record.nOffset), std::nullopt});
        }
    }
    return out;
}

}  // namespace corva
