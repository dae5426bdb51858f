#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/image/Manifest.h"
#include "core/image/RecordDecode.h"

namespace corva {

// What changed from one release to the next, in words a report puts together.
enum class ChangeKind {
    RowAdded,
    RowRemoved,
    RowRenamed,
    RowMoved,
    RowResized,
    RowContents,  // the same place and size, other bytes (by SHA-256)
    RowSource,    // the same bytes decoded from another HEX, S-record or ELF file
    Setting,
    RecordAdded,
    RecordRemoved,
    RecordMoved,
    RecordResized,
    RecordCrc,
    Field,  // a decoded record's field
};

struct ReleaseChange {
    ChangeKind kind = ChangeKind::Setting;
    std::string strWhere;  // "row 3 (app.bin)", "setting sysinfo_addr", "SYSINFO block copy 1"
    std::string strWhat;   // a field's name; otherwise what happened ("moved", "resized", ...)
    std::string strOld;    // empty where there was nothing (an added row)
    std::string strNew;    // empty where nothing is left (a removed row)
    std::optional<int> nRow;
};

// The kinds' names in JSON, by ChangeKind.
const char* ChangeKindName(ChangeKind kind);

// Two manifests compared: settings, then rows by number, then record copies by name. A row that
// was resized is not said to have new contents as well.
std::vector<ReleaseChange> DiffManifests(const BuildManifest& a, const BuildManifest& b);

// The records two images hold, compared field by field; a record copy found in one only is added
// or removed.
std::vector<ReleaseChange> DiffRecordFields(const InspectResult& a, const InspectResult& b);

}  // namespace corva
