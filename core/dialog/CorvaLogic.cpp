#include "core/dialog/CorvaLogic.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/FileResultCache.h"
#include "core/files/FileIo.h"
#include "core/image/BurnImageHeader.h"
#include "core/image/DecodedFile.h"
#include "core/image/Platforms.h"

namespace corva {

bool IsAcceptedAlignment(std::int64_t nAlign)
{
    // Powers of two from 4 to 4096, so 2, 12, 8192, zero and negative values are refused.
    static constexpr std::array<std::int64_t, 11> kAccepted = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
    return std::find(kAccepted.begin(), kAccepted.end(), nAlign) != kAccepted.end();
}

CCorvaLogic::CCorvaLogic(IWindowServices& wnd) : m_wnd(wnd) {}

void CCorvaLogic::OnInitDialog()
{
    m_st.InitForDialog();
    ShowRows();
    m_wnd.SetDlgItemInt(IDC_EDIT_ALIGN, 8);
    m_st.m_nAlign = 8;
    m_st.m_nSysInfoAddr = 0;
    m_st.m_nSysInfoGap = 0;
    // CurrentPlatform and CurrentPackMode cast the selected index to an enum, so the item order
    // must match the enum values.
    for (const char* pszItem : texts::kPlatformItems) {
        m_wnd.AddComboItem(IDC_COMBO_PLATFORM, pszItem);
    }
    m_wnd.SetCurSel(IDC_COMBO_PLATFORM, 0);
    for (const char* pszItem : texts::kPackModeItems) {
        m_wnd.AddComboItem(IDC_COMBO_PACKMODE, pszItem);
    }
    m_wnd.SetCurSel(IDC_COMBO_PACKMODE, 0);
}

void CCorvaLogic::OnCommand(int nId)
{
    // Id 1048 is at index 4 of kRowOpenIds and opens the fifth row's file; ids outside that table
    // go on to the switch.
    if (const int nRow = RowIndexOf(kRowOpenIds, nId); nRow >= 0) {
        OnOpenFile(nRow);
        return;
    }
    switch (nId) {
    case IDC_BTN_OUTPUT:
        OnOutput();
        break;
    case IDC_BTN_ADD:
        OnAddRow();
        break;
    case IDC_BTN_DELETE:
        OnDeleteRow();
        break;
    case IDC_BTN_FASTBOOT:
        OnImportFastboot();
        break;
    default:
        break;
    }
}

void CCorvaLogic::OnSelChange(int nId)
{
    if (nId == IDC_COMBO_PLATFORM) {
        OnChangePlatform();
    } else if (nId == IDC_COMBO_PACKMODE) {
        OnChangePackMode();
    }
}

void CCorvaLogic::OnEditChange(int nId)
{
    switch (nId) {
    case IDC_EDIT_ALIGN:
        OnChangeAlign();
        break;
    case IDC_EDIT_SYSINFO_ADDR:
        OnChangeSysInfoAddr();
        break;
    case IDC_EDIT_SYSINFO_GAP:
        OnChangeSysInfoGap();
        break;
    default:
        break;
    }
}

ChipPlatform CCorvaLogic::CurrentPlatform() const
{
    return static_cast<ChipPlatform>(m_wnd.GetCurSel(IDC_COMBO_PLATFORM));
}

PackMode CCorvaLogic::CurrentPackMode() const
{
    return static_cast<PackMode>(m_wnd.GetCurSel(IDC_COMBO_PACKMODE));
}

namespace {

// The searches made, each for a file as it was then; a new search of a path replaces the old.
CFileResultCache<Row1FileState, std::optional<std::uint64_t>>& BurnImageCopies()
{
    static CFileResultCache<Row1FileState, std::optional<std::uint64_t>> s_cache(
        8, [](const Row1FileState& a, const Row1FileState& b) { return a.strPath == b.strPath; });
    return s_cache;
}

}  // namespace

std::optional<Row1FileState> CCorvaLogic::Row1File(CInputFile& file) const
{
    const std::string& strRow1 = m_st.m_strPath[0];
    if (strRow1.empty() || !m_wnd.OpenChosenFile(strRow1, file)) {
        return std::nullopt;
    }
    // A decoded row is known by the file it was decoded from, not by its scratch copy.
    const std::optional<os::SFileIdentity> identity = file.Identity();
    if (DecodeRowFile(strRow1, file)) {
        return std::nullopt;
    }
    return Row1FileState{strRow1, identity, file.GetLength(), LastWriteTicks(strRow1)};
}

std::optional<std::uint64_t> CCorvaLogic::BurnImageCopyOffset() const
{
    if (!PlatformFindsCopyInRow1(m_st.Settings(CurrentPlatform(), CurrentPackMode()))) {
        return std::nullopt;
    }
    auto file = std::make_shared<CInputFile>();
    const std::optional<Row1FileState> state = Row1File(*file);
    if (!state) {
        return std::nullopt;
    }
    auto& cache = BurnImageCopies();
    if (const auto found = cache.Find(*state)) {
        m_burnImageSearch.reset();
        return *found;
    }
    if (m_burnImageSearch == *state) {
        return std::nullopt;
    }
    m_burnImageSearch = *state;
    // The result is kept even when the window has gone, or shows another file, by the time it ends.
    m_wnd.RunInBackground([file, state = *state, &cache] { cache.Store(state, FindBurnImageCopy(*file)); },
                          [this, state = *state] {
                              if (m_burnImageSearch == state) {
                                  m_burnImageSearch.reset();
                              }
                          });
    const auto found = cache.Find(*state);
    return found ? *found : std::nullopt;
}

bool CCorvaLogic::BurnImageCopyPending() const
{
    return m_burnImageSearch.has_value();
}

bool IsRowPathShown(const IWindowServices& wnd, int nRow)
{
    return !wnd.GetDlgItemText(kRowPathIds[static_cast<std::size_t>(nRow)]).empty();
}

int NextStepControl(const CCorvaLogic& logic, const IWindowServices& wnd)
{
    for (int i = 0; i < logic.State().FileCount(); ++i) {
        if (!IsRowPathShown(wnd, i)) {
            return kRowOpenIds[static_cast<std::size_t>(i)];
        }
    }
    return IDC_BTN_OUTPUT;
}

bool CCorvaLogic::IsPathShown(int nRow) const
{
    return IsRowPathShown(m_wnd, nRow);
}

std::string CCorvaLogic::OffsetText(int nRow) const
{
    return m_wnd.GetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(nRow)]);
}

void CCorvaLogic::ShowOffset(int nRow)
{
    m_wnd.SetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(nRow)], FormatHexText(m_st.Entry(nRow).dwOffset));
}

std::uint32_t CCorvaLogic::PastSysInfoBlocks() const
{
    // The gap counts from the start of the first copy, so the second ends one block size past
    // address plus gap.
    return AlignUp(m_st.m_nSysInfoAddr + m_st.m_nSysInfoGap + kSysInfoBlockSize);
}

}  // namespace corva
