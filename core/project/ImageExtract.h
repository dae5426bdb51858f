#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog/HeadlessWindow.h"
#include "core/files/ByteSource.h"
#include "core/image/ImageCompare.h"
#include "core/image/ImageHeader.h"
#include "core/image/LayoutMap.h"
#include "core/image/Manifest.h"
#include "core/project/BuildDriver.h"

namespace corva {

// One row of an image to take apart: its number, where it lies and the name its file gets.
struct ExtractRow {
    int nRow = 0;  // 1 to 8
    FileEntry entry{};
    std::string strName;
};

// The settings and the rows of an image, as a manifest, a project or the image itself gives them.
struct ExtractLayout {
    RecordSettings settings;
    std::uint32_t nAlign = 8;
    std::vector<ExtractRow> rows;  // every row, row 1 first
};

// Bytes of a row that the image holds from something else: a record laid over it (or under it,
// for the header row 1 covers), or a later row.
struct CoveredRange {
    int nRow = 0;
    std::uint64_t nStart = 0;
    std::uint64_t nEnd = 0;
    std::string strBy;  // a record copy's report name, or the later row as pszRowFormat names it
    bool bUnder = false;  // laid before the rows (the header, the file table): the row's own bytes show
};

// The place of every record copy a build of the layout lays inside the image, the header and
// the file table included.
std::vector<RecordPlace> LayoutRecordPlaces(const LayoutMapInput& layout);

// What lies over (or under) each row, in row order then address order.
std::vector<CoveredRange> CoveredRanges(const LayoutMapInput& layout, const char* pszRowFormat);

// The layout as a build laid it, for the window and the manifest alike: its settings, its
// alignment and its rows, named after their files' names.
ExtractLayout LayoutOfManifest(const BuildManifest& manifest);
ExtractLayout LayoutOfMapInput(const LayoutMapInput& input);

// Gives every row a plain file name of its own in one folder: its name's last part, else (or
// when another row or the project file takes it) "row<N>.bin".
void NameRowFiles(ExtractLayout& layout, const char* pszRowFileFormat, const char* pszProjectName);

// Where a replay of the choices puts the rows just before the output button; the box or step
// that stopped it earlier otherwise.
struct ReplayedLayout {
    std::optional<LayoutMapInput> layout;
    Message failure;
};
ReplayedLayout ReplayLayout(const BuildChoices& choices);

// The choices that rebuild the layout from one file per row (paths[i] holds rows[i]'s bytes):
// the fastboot row is imported again, every other row opened in order.
BuildChoices ChoicesForRows(const ExtractLayout& layout, const std::vector<std::string>& paths);

// A build from choices, with each row at the offset asked for where the window's own layout
// would put it elsewhere (the offsets a user typed by hand).
struct RebuildOutcome {
    bool bBuilt = false;
    Message failure;             // the box or the step that ended the build
    BuildChoices choices;        // as replayed, the typed offsets included
    // Whether the build came from one replay of choices as they stand, as a project's would.
    bool bOneReplayOfChoices = false;
    LayoutMapInput layout;       // where the build put the rows
    std::vector<BuildMessage> messages;
};

// Replays the choices through the window's handlers, types every offset of wantedOffsets (by row
// number) the window does not give by itself, then presses the output button: the image goes to
// pSink when one is given, else to choices.strOutput. pManifest, when given, takes the build's manifest;
// pStandIns, when given, holds the files the choices name that are not on disk. writeObserver is
// told how far the write to choices.strOutput has come.
RebuildOutcome Rebuild(BuildChoices choices, const std::map<int, std::uint32_t>& wantedOffsets,
                       const CImageWriter::Sink* pSink, BuildManifest* pManifest, const FileStandIns* pStandIns = nullptr,
                       const CImageWriter::ProgressCallback& writeObserver = {});
// As Rebuild, up to where the build would render: where the rows and records go (outcome.layout),
// with no image made and none of the rows' bytes read but what the records take from them.
RebuildOutcome RebuildLayout(BuildChoices choices, const std::map<int, std::uint32_t>& wantedOffsets,
                             const FileStandIns* pStandIns = nullptr);

// Builds the choices, the rows at the layout's offsets, into a comparison with the image: the
// outcome, and what the comparison found (empty when the build failed).
struct RebuildComparison {
    RebuildOutcome outcome;
    CompareResult compare;
    bool Same() const { return outcome.bBuilt && compare.Same(); }
};
RebuildComparison RebuildAndCompare(const BuildChoices& choices, const ExtractLayout& layout, const IByteSource& image,
                                    const char* pszRowFormat, const FileStandIns* pStandIns = nullptr);

// The offsets of every row in the layout, by row number.
std::map<int, std::uint32_t> LayoutOffsets(const ExtractLayout& layout);

// Whether a file of nNewSize bytes fits in row nRow without moving the row after it: it ends, at
// the alignment, no later than that row starts, or it is no longer than the bytes it replaces.
// Nothing when it fits, else the offset of the row it would run into.
std::optional<std::uint32_t> RowCollision(const ExtractLayout& layout, int nRow, std::uint64_t nNewSize);

}  // namespace corva
