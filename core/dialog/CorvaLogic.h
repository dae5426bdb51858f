#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Message.h"
#include "core/dialog/MergeState.h"
#include "core/dialog/WindowServices.h"
#include "core/files/FileIo.h"
#include "core/image/ImageWriter.h"
#include "core/image/OutputForm.h"
#include "core/image/RowSniff.h"

namespace corva {

struct BuildManifest;

// The dialog's logic: owns the one MergeState and runs every event handler. It reaches its window
// only through IWindowServices, so the Qt window, the headless window and corva-cli share it.
// Row 1's file as a search for the BurnImage copy found it: a search is good for as long as the
// file stays the same.
struct Row1FileState {
    std::string strPath;
    std::optional<os::SFileIdentity> identity;
    std::uint64_t nLength = 0;
    std::optional<std::int64_t> lastWrite;
    bool operator==(const Row1FileState&) const = default;
};

// A row's file as a sniff found it, in the place it then had: a sniff is good for as long as both
// stay the same.
struct RowSniffKey {
    Row1FileState file;
    RowRole role;
    bool operator==(const RowSniffKey&) const = default;
};

class CCorvaLogic : public IDialogEvents {
public:
    explicit CCorvaLogic(IWindowServices& wnd);

    // Sets the merge state and the controls up as the dialog's initialisation does.
    void OnInitDialog();

    MergeState& State() { return m_st; }
    const MergeState& State() const { return m_st; }

    // Message map.
    void OnCommand(int nId) override;
    void OnSelChange(int nId) override;
    void OnEditChange(int nId) override;
    void OnEditKey(int nId, int nKey) override;
    void OnTimer(int nTimerId) override;

    // Loading rows.
    void OnOpenFile(int nRow);
    bool CheckRowOrder(int nRow);
    void OnImportFastboot();

    // Rows and modes.
    void OnAddRow();
    void OnDeleteRow();
    void ShowRows();
    void OnChangePlatform();
    void OnChangePackMode();

    // Settings entry.
    void OnChangeAlign();
    void OnChangeSysInfoAddr();
    void OnChangeSysInfoGap();

    // Layout.
    std::uint32_t AlignUp(std::uint32_t v) const;
    void RecalcOffsets(int nRow);
    bool CommitRowOffset(int nRow, std::uint32_t v);

    // Output build.
    void OnOutput();
    // The build the fields describe, as the output button takes it before it asks for a file: the
    // offsets read back from their fields, each a multiple of the alignment, and the record words
    // this window carries. Nothing, once the box that says why is shown, when a field refuses.
    std::optional<BuildPlan> PlanOfFields();
    // The project file the window's settings came from (UTF-8), an input like the row files: no
    // build may replace it.
    void SetProjectFile(std::optional<std::string> strPath) { m_strProjectFile = std::move(strPath); }
    const std::optional<std::string>& ProjectFile() const { return m_strProjectFile; }
    // When set, a build that writes its image also fills *pManifest, from the pass that writes it.
    void SetBuildManifest(BuildManifest* pManifest) { m_pManifest = pManifest; }

    // How the builds write their file; the window leaves the raw image, corva-cli may choose
    // padding and a record format.
    void SetOutputForm(const OutputForm& form) { m_outputForm = form; }
    // Whether the last build was refused for that form alone: the image does not fit it.
    bool OutputFormRefused() const { return m_bOutputFormRefused; }

    // The current selections of the two combos; an index outside 0..2 matches no value.
    ChipPlatform CurrentPlatform() const;
    PackMode CurrentPackMode() const;

    // R260 with a fastboot file: where in row 1's file the copy of its BurnImage header block
    // lies; nothing otherwise, when the file has no copy, or while the search runs. The search
    // starts at the first ask, so that a replay that never asks reads nothing for it, and runs
    // through the window's RunInBackground; it is made again only when row 1's file changed (its
    // path, identity, length or time of last change).
    std::optional<std::uint64_t> BurnImageCopyOffset() const;
    // Whether the search for the copy in row 1's file as it is now has not ended yet.
    bool BurnImageCopyPending() const;
    // Warnings on the rows' files as they are now, for each file that cannot be what its row should
    // hold (a built image, HEX, S-record or ELF under another name, nothing but 0xFF or 0x00, too
    // short). Each file is sniffed at the first ask, through the window's RunInBackground, and
    // again only when it or its row's place changed; until its sniff ends a row says nothing.
    std::vector<Message> RowFileNotes() const;

private:
    bool ReadOffsetFields();
    bool IsPathShown(int nRow) const;
    std::string OffsetText(int nRow) const;
    void ShowOffset(int nRow);
    // Where the two R260 SYSINFO block copies end, aligned: the first free place after them.
    std::uint32_t PastSysInfoBlocks() const;

    // Opens row 1's file, reading none of its bytes; nothing when it cannot be opened.
    std::optional<Row1FileState> Row1File(CInputFile& file) const;

    IWindowServices& m_wnd;
    MergeState m_st;
    std::optional<std::string> m_strProjectFile;
    BuildManifest* m_pManifest = nullptr;
    OutputForm m_outputForm;
    bool m_bOutputFormRefused = false;
    // The file the search that runs now was started for.
    mutable std::optional<Row1FileState> m_burnImageSearch;
    // The rows' files whose sniffs run now.
    mutable std::vector<RowSniffKey> m_rowSniffs;
};

// Whether row nRow's path field shows a file: a row counts as loaded by what its field shows.
bool IsRowPathShown(const IWindowServices& wnd, int nRow);
// The control the user's next step starts at: the open button of the first row without a file,
// or the output button once every row has one.
int NextStepControl(const CCorvaLogic& logic, const IWindowServices& wnd);

// The alignments that the commit and the build accept.
bool IsAcceptedAlignment(std::int64_t nAlign);
// Whether the SYSINFO fields take input after the platform and then the mode are selected, as the
// selection handlers enable them.
bool SysInfoFieldsEnabled(ChipPlatform platform, PackMode mode);

}  // namespace corva
