#include "core/project/ImageExtract.h"

#include <algorithm>
#include <set>

#include "core/base/CaseFold.h"
#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/files/WindowsNames.h"
#include "core/image/ImageBuild.h"
#include "core/image/ManifestPlan.h"
#include "core/image/Platforms.h"
#include "core/project/Replay.h"

namespace corva {

namespace {

LayoutMapInput MapInputOf(const ExtractLayout& layout)
{
    LayoutMapInput input{{}, layout.settings, layout.nAlign, std::nullopt};
    for (const ExtractRow& row : layout.rows) {
        // A map takes a row without a path for a blank one.
        input.rows.push_back({row.entry, row.strName.empty() ? std::string("-") : row.strName, nullptr});
    }
    return input;
}

// The last part of a name as either system writes it.
std::string LastPart(const std::string& strName)
{
    // Both separators count, whichever system wrote the name: "a\b/c.bin" gives "c.bin". A name
    // that ends in a separator gives an empty part, which IsPlainFileName refuses.
    const std::size_t nSlash = strName.find_last_of("/\\");
    return nSlash == std::string::npos ? strName : strName.substr(nSlash + 1);
}

// A name that makes one plain file on either system: images and their projects move between them.
bool IsPlainFileName(const std::string& strName)
{
    if (strName.empty() || strName == "." || strName == ".." || strName.back() == '.' || strName.back() == ' ' ||
        IsWindowsDeviceName(strName)) {
        return false;
    }
    return !WindowsReservedCharacter(strName);
}

// The named stretches of the image the layout describes, for the rebuild's comparison.
std::vector<CompareRegion> RebuildRegionsOf(const LayoutMapInput& layout, const char* pszRowFormat)
{
    std::vector<CompareRegion> regions;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const FileEntry& entry = layout.rows[i].entry;
        regions.push_back({FormatText(pszRowFormat, static_cast<int>(i) + 1), entry.dwOffset,
                           std::uint64_t{entry.dwOffset} + entry.dwSize, false, false, PartId::Row(static_cast<int>(i) + 1)});
    }
    for (const RecordPlace& place : LayoutRecordPlaces(layout)) {
        regions.push_back({place.ReportName(), place.nOffset, place.nOffset + place.nSize, true, false, PartId::Record(place.part)});
    }
    return regions;
}

}  // namespace

std::vector<RecordPlace> LayoutRecordPlaces(const LayoutMapInput& layout)
{
    std::vector<RecordPlace> places;
    for (RecordMapPlace& place : LaidRecordPlaces(layout)) {
        if (!place.bTrailing) {
            places.push_back(std::move(place.place));
        }
    }
    return places;
}

std::vector<CoveredRange> CoveredRanges(const LayoutMapInput& layout, const char* pszRowFormat)
{
    const std::vector<RecordMapPlace> places = LaidRecordPlaces(layout);
    std::vector<CoveredRange> ranges;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const FileEntry& row = layout.rows[i].entry;
        const std::uint64_t nStart = row.dwOffset;
        const std::uint64_t nEnd = nStart + row.dwSize;
        std::vector<CoveredRange> inRow;
        const auto Add = [&](std::uint64_t nFrom, std::uint64_t nTo, std::string strBy, bool bUnder) {
            const std::uint64_t nLow = std::max(nFrom, nStart);
            const std::uint64_t nHigh = std::min(nTo, nEnd);
            if (nLow < nHigh) {
                inRow.push_back({static_cast<int>(i) + 1, nLow, nHigh, std::move(strBy), bUnder});
            }
        };
        for (const RecordMapPlace& laid : places) {
            if (!laid.bTrailing) {
                const RecordPlace& place = laid.place;
                Add(place.nOffset, place.nOffset + place.nSize, place.ReportName(), laid.pType->LiesUnderRows());
            }
        }
        // Rows are written in order, so only a later row covers this one.
        for (std::size_t j = i + 1; j < layout.rows.size(); ++j) {
            const FileEntry& later = layout.rows[j].entry;
            Add(later.dwOffset, std::uint64_t{later.dwOffset} + later.dwSize, FormatText(pszRowFormat, static_cast<int>(j) + 1),
                false);
        }
        std::stable_sort(inRow.begin(), inRow.end(), [](const CoveredRange& a, const CoveredRange& b) { return a.nStart < b.nStart; });
        ranges.insert(ranges.end(), inRow.begin(), inRow.end());
    }
    return ranges;
}

ExtractLayout LayoutOfManifest(const BuildManifest& manifest)
{
    ExtractLayout layout{manifest.settings, manifest.nAlign, {}};
    for (const ManifestRow& row : manifest.rows) {
        // Keeps the row number the manifest records, where LayoutOfMapInput numbers the rows by
        // position.
        layout.rows.push_back({row.nRow, row.entry, row.strFile});
    }
    return layout;
}

ExtractLayout LayoutOfMapInput(const LayoutMapInput& input)
{
    ExtractLayout layout{input.settings, input.nAlign, {}};
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        // The whole path serves as the name until NameRowFiles cuts it down to its last part.
        layout.rows.push_back({static_cast<int>(i) + 1, input.rows[i].entry, input.rows[i].strPath});
    }
    return layout;
}

void NameRowFiles(ExtractLayout& layout, const char* pszRowFileFormat, const char* pszProjectName)
{
    // A row's own name is kept only when it is plain, no other row's own name and no name a row
    // falls back to; so every fallback is free and every name different, also where case is not
    // (in any script: NTFS keeps Ä and ä apart no more than A and a).
    std::set<std::string> reserved = {CaseFolded(pszProjectName)};
    for (std::size_t nRow = 1; nRow <= kMaxRows; ++nRow) {
        reserved.insert(CaseFolded(FormatText(pszRowFileFormat, static_cast<int>(nRow))));
    }
    std::multiset<std::string> own;
    for (const ExtractRow& row : layout.rows) {
        own.insert(CaseFolded(LastPart(row.strName)));
    }
    for (ExtractRow& row : layout.rows) {
        const std::string strOwn = LastPart(row.strName);
        const std::string strFolded = CaseFolded(strOwn);
        const bool bKeep = IsPlainFileName(strOwn) && own.count(strFolded) == 1 && reserved.count(strFolded) == 0;
        row.strName = bKeep ? strOwn : FormatText(pszRowFileFormat, row.nRow);
    }
}

ReplayedLayout ReplayLayout(const BuildChoices& choices)
{
    // The replay runs in the constructor and stops short of the output button, so no image is
    // written here.
    const std::unique_ptr<CReplay> run = std::make_unique<CReplay>(choices);
    if (run->m_report.outcome != BuildOutcome::Ready) {
        return {std::nullopt, run->Failure()};
    }
    return {LayoutMapInputOf(run->m_logic), {}};
}

BuildChoices ChoicesForRows(const ExtractLayout& layout, const std::vector<std::string>& paths)
{
    BuildChoices choices;
    choices.platform = layout.settings.platform;
    choices.mode = layout.settings.mode;
    choices.nAlign = static_cast<int>(layout.nAlign);
    ChooseSysInfoSettings(layout.settings, choices);
    const bool bFastboot = layout.settings.bFastboot == 1;
    for (std::size_t i = 0; i < layout.rows.size() && i < paths.size(); ++i) {
        if (bFastboot && layout.rows[i].nRow == kFastbootRow) {
            choices.fastboot = paths[i];
        } else {
            choices.files.push_back(paths[i]);
        }
    }
    return choices;
}

std::map<int, std::uint32_t> LayoutOffsets(const ExtractLayout& layout)
{
    std::map<int, std::uint32_t> offsets;
    for (const ExtractRow& row : layout.rows) {
        offsets[row.nRow] = row.entry.dwOffset;
    }
    return offsets;
}

namespace {

// The replay of choices with every offset of wantedOffsets the window does not give by itself
// typed; outcome takes the choices as replayed and the messages, and the failure when the replay
// did not reach the output button.
std::unique_ptr<CReplay> ReplayWithOffsets(BuildChoices choices, const std::map<int, std::uint32_t>& wantedOffsets,
                                           const FileStandIns* pStandIns, RebuildOutcome& outcome)
{
    std::unique_ptr<CReplay> run = std::make_unique<CReplay>(choices, pStandIns);
    BuildChoices replayed = choices;
    // Typing one offset can move the rows after it, so the rows are looked at again after each
    // replay; each pass fixes at least the first row still out of place.
    for (std::size_t nPass = 0; nPass <= kMaxRows && run->m_report.outcome == BuildOutcome::Ready; ++nPass) {
        const LayoutMapInput input = LayoutMapInputOf(run->m_logic);
        bool bTyped = false;
        for (const auto& [nRow, dwOffset] : wantedOffsets) {
            const auto nIndex = static_cast<std::size_t>(nRow - 1);
            if (nRow >= 1 && nIndex < input.rows.size() && input.rows[nIndex].entry.dwOffset != dwOffset &&
                choices.offsets[nRow] != dwOffset) {
                choices.offsets[nRow] = dwOffset;
                bTyped = true;
            }
        }
        if (!bTyped) {
            break;
        }
        run = std::make_unique<CReplay>(choices, pStandIns);
        replayed = choices;
    }
    outcome.choices = choices;
    outcome.bOneReplayOfChoices = replayed == choices;
    outcome.messages = run->m_report.messages;
    if (run->m_report.outcome != BuildOutcome::Ready) {
        outcome.failure = run->Failure();
        return nullptr;
    }
    return run;
}

}  // namespace

RebuildOutcome RebuildLayout(BuildChoices choices, const std::map<int, std::uint32_t>& wantedOffsets,
                             const FileStandIns* pStandIns)
{
    RebuildOutcome outcome;
    const std::unique_ptr<CReplay> run = ReplayWithOffsets(std::move(choices), wantedOffsets, pStandIns, outcome);
    if (!run) {
        return outcome;
    }
    std::optional<BuildPlan> plan = run->m_logic.PlanOfFields();
    if (!plan) {
        outcome.failure = run->m_wnd.ShownMessages().empty() ? Message() : run->m_wnd.ShownMessages().back();
        return outcome;
    }
    CImageBuild build(std::move(*plan));
    FailureText failure = build.CheckPlan();
    failure = failure ? failure : build.OpenRows();
    failure = failure ? failure : build.LayAfterRows();
    if (failure) {
        outcome.failure = *failure;
        return outcome;
    }
    outcome.bBuilt = true;
    outcome.layout = MapInputOfPlan(build.Plan());
    return outcome;
}

RebuildOutcome Rebuild(BuildChoices choices, const std::map<int, std::uint32_t>& wantedOffsets,
                       const CImageWriter::Sink* pSink, BuildManifest* pManifest, const FileStandIns* pStandIns,
                       const CImageWriter::ProgressCallback& writeObserver)
{
    RebuildOutcome outcome;
    const std::unique_ptr<CReplay> run = ReplayWithOffsets(std::move(choices), wantedOffsets, pStandIns, outcome);
    if (!run) {
        return outcome;
    }
    choices = outcome.choices;

    CCorvaLogic& logic = run->m_logic;
    CHeadlessWindow& wnd = run->m_wnd;
    wnd.ClearMessages();
    if (pSink) {
        // Nothing is written: the plan the window holds at its output button is built straight into the sink.
        std::optional<BuildPlan> plan = logic.PlanOfFields();
        if (!plan) {
            outcome.failure = wnd.ShownMessages().empty() ? Message() : wnd.ShownMessages().back();
            return outcome;
        }
        CImageBuild build(std::move(*plan));
        if (const FailureText failure = build.BuildInto(*pSink, std::nullopt, pManifest != nullptr)) {
            outcome.failure = *failure;
            return outcome;
        }
        if (pManifest) {
            *pManifest = build.Manifest();
        }
        outcome.bBuilt = true;
        outcome.layout = MapInputOfPlan(build.Plan());
        return outcome;
    }
    logic.SetBuildManifest(pManifest);
    wnd.ObserveWrites(writeObserver);
    wnd.QueueFileDialogAnswer(choices.strOutput);
    wnd.Click(IDC_BTN_OUTPUT);
    const std::vector<Message>& messages = wnd.ShownMessages();
    const std::vector<MessageKind>& kinds = wnd.MessageKinds();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        outcome.messages.push_back({messages[i], kinds[i]});
    }
    outcome.bBuilt = !kinds.empty() && kinds.back() == MessageKind::Done &&
                     std::find(kinds.begin(), kinds.end(), MessageKind::Error) == kinds.end();
    if (!outcome.bBuilt && !messages.empty()) {
        outcome.failure = messages.back();
    }
    outcome.layout = LayoutMapInputOf(logic);
    return outcome;
}

RebuildComparison RebuildAndCompare(const BuildChoices& choices, const ExtractLayout& layout, const IByteSource& image,
                                    const char* pszRowFormat, const FileStandIns* pStandIns)
{
    CImageComparer comparer(image, RebuildRegionsOf(MapInputOf(layout), pszRowFormat));
    const CImageWriter::Sink sink = [&comparer](const std::uint8_t* pData, std::size_t nCount) {
        return comparer.Feed(pData, nCount);
    };
    RebuildComparison comparison;
    comparison.outcome = Rebuild(choices, LayoutOffsets(layout), &sink, nullptr, pStandIns);
    if (!comparison.outcome.bBuilt) {
        return comparison;
    }
    comparison.compare = comparer.Finish();
    if (!comparison.Same() || comparison.outcome.bOneReplayOfChoices) {
        return comparison;
    }
    // The offsets were typed over several replays; a project holds them all, typed in one replay
    // in row order, which can end elsewhere (an offset refused that a later pass no longer needed).
    // What is written is what gives the image: the choices as a project holds them, built once more.
    // A build that already came from one replay of those choices is that build.
    CImageComparer confirm(image, RebuildRegionsOf(MapInputOf(layout), pszRowFormat));
    const CImageWriter::Sink confirmSink = [&confirm](const std::uint8_t* pData, std::size_t nCount) {
        return confirm.Feed(pData, nCount);
    };
    RebuildOutcome asProject = Rebuild(comparison.outcome.choices, {}, &confirmSink, nullptr, pStandIns);
    if (!asProject.bBuilt) {
        comparison.outcome = std::move(asProject);
        comparison.compare = {};
        return comparison;
    }
    comparison.compare = confirm.Finish();
    return comparison;
}

// Gives the next row's offset when the row's new size, rounded up to the alignment, would run past
// it. With offset 0x1000, size 0x800 and alignment 0x1000, a new size of 0x1800 ends at 0x3000: a
// next row at 0x3000 is no collision, one at 0x2000 is. The last row, an unknown row and a size
// that does not grow give nothing.
std::optional<std::uint32_t> RowCollision(const ExtractLayout& layout, int nRow, std::uint64_t nNewSize)
{
    const auto nIndex = static_cast<std::size_t>(nRow - 1);
    if (nRow < 1 || nIndex + 1 >= layout.rows.size()) {
        return std::nullopt;
    }
    const FileEntry& row = layout.rows[nIndex].entry;
    const std::uint32_t dwNext = layout.rows[nIndex + 1].entry.dwOffset;
    if (nNewSize <= row.dwSize) {
        return std::nullopt;
    }
    // An alignment of 0 counts as 1, which keeps the division below valid and rounds nothing.
    const std::uint64_t nAlign = std::max<std::uint32_t>(layout.nAlign, 1);
    const std::uint64_t nEnd = (std::uint64_t{row.dwOffset} + nNewSize + nAlign - 1) / nAlign * nAlign;
    if (nEnd <= dwNext) {
        return std::nullopt;
    }
    return dwNext;
}

}  // namespace corva
