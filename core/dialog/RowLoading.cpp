#include <optional>

#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"
#include "core/files/FileIo.h"
#include "core/image/DecodedFile.h"

namespace corva {

namespace {

// The size field has 32 bits: a file of 0x100000010 bytes would be recorded as 0x10, so longer
// files are refused before the cast.
constexpr std::uint64_t kMaxFileLength = 0xFFFFFFFFULL;

std::string DefaultFileName(int nRow, ChipPlatform platform, PackMode mode, std::uint32_t bFastboot)
{
    const auto n = static_cast<std::size_t>(nRow);
    if (platform != ChipPlatform::R260) {
        return texts::kDefaultNamesR200R220[n];
    }
    const bool bCpuOnly = mode == PackMode::CpuOnly;
    switch (nRow) {
    case 0:
        return bCpuOnly ? texts::kDefaultNameR260Row1CpuOnly : texts::kDefaultNameR260Row1;
    case 1:
        return bCpuOnly ? texts::kDefaultNameR260Row2CpuOnly : texts::kDefaultNameR260Row2;
    case 2:
    case 3:
    case 4: {
        // For the third row (n = 2) the index is 1 in Normal mode, 2 in CpuOnly, and 0 in Normal
        // once a fastboot file has taken the second row. As n is at least 2 here, the sum cannot
        // fall below 0; an index past the list proposes no name.
        const std::size_t nIndex = n - 1 + (bCpuOnly ? 1 : 0) - (bFastboot != 0 ? 1 : 0);
        return nIndex < texts::kR260FileList.size() ? texts::kR260FileList[nIndex] : "";
    }
    default:
        return "";
    }
}

// Row 1 reports every failure to open as a failed read; the other rows say that the file does
// not exist only when nothing is there, and a file that is there but cannot be read is unreadable.
const MessageFormat& OpenFailureFormat(int nRow, const std::string& strPath)
{
    return nRow == 0 || PathExists(strPath) ? texts::kReadFailed : texts::kNotExist;
}

// The window names the file; corva-cli's English gives its path.
Message FileMessage(const MessageFormat& format, const MergeState& st, std::size_t n)
{
    return MessageOf(format, FormatText(format.pszEnglish, st.m_strPath[n].c_str()),
                     FormatText(format.pszChinese, st.m_strFileName[n].c_str()));
}

// Opens the file just chosen for a row and takes its length, which a row's size field must hold;
// nothing, after the message that says why, when it cannot be used.
std::optional<std::uint32_t> OpenRowFile(IWindowServices& wnd, const MergeState& st, int nRow, CInputFile& file)
{
    const auto n = static_cast<std::size_t>(nRow);
    if (!wnd.OpenChosenFile(st.m_strPath[n], file)) {
        wnd.MessageBox(MessageKind::Error, FileMessage(OpenFailureFormat(nRow, st.m_strPath[n]), st, n));
        return std::nullopt;
    }
    if (const std::optional<Message> failure = DecodeRowFile(st.m_strPath[n], file)) {
        wnd.MessageBox(MessageKind::Error, *failure);
        return std::nullopt;
    }
    const std::uint64_t nLength = file.GetLength();
    if (nLength > kMaxFileLength) {
        wnd.MessageBox(MessageKind::Error, FileMessage(texts::kFileTooLarge, st, n));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(nLength);
}

}  // namespace

bool CCorvaLogic::CheckRowOrder(int nRow)
{
    if (IsPathShown(nRow - 1)) {
        return true;
    }
    m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kRowOrder, nRow + 1));
    return false;
}

void CCorvaLogic::OnOpenFile(int nRow)
{
    const auto n = static_cast<std::size_t>(nRow);
    if (nRow >= 1 && !CheckRowOrder(nRow)) {
        return;
    }
    const ChipPlatform platform = CurrentPlatform();
    const PackMode mode = CurrentPackMode();
    const bool bRow1OnR260 = nRow == 0 && platform == ChipPlatform::R260;

    std::string strSysInfoAddr;
    if (bRow1OnR260) {
        strSysInfoAddr = m_wnd.GetDlgItemText(IDC_EDIT_SYSINFO_ADDR);
        const std::string strSysInfoGap = m_wnd.GetDlgItemText(IDC_EDIT_SYSINFO_GAP);
        if ((strSysInfoAddr.empty() || strSysInfoGap.empty()) && mode != PackMode::McuOnly) {
            m_wnd.MessageBox(MessageKind::Error, MakeMessage(texts::kSetSysInfoFirst, texts::kPackModeNames[static_cast<std::size_t>(mode)]));
            return;
        }
    }

    const auto answer = m_wnd.FileDialog({FileDialogKind::Open, DefaultFileName(nRow, platform, mode, m_st.m_bFastboot)});
    if (!answer) {
        return;
    }
    m_st.m_strPath[n] = answer->strPathName;
    m_st.m_strFileName[n] = answer->strFileName;

    CInputFile file;
    const std::optional<std::uint32_t> dwSize = OpenRowFile(m_wnd, m_st, nRow, file);
    if (!dwSize) {
        return;
    }
    FileEntry& entry = m_st.Entry(nRow);
    ReadAvailableWordBytes(file, 0, entry.dwLeadWord);
    entry.dwSize = *dwSize;

    if (bRow1OnR260) {
        entry.dwOffset = 0;
        const std::uint32_t v = ParseHexText(strSysInfoAddr);
        if (mode == PackMode::Normal && entry.dwSize >= v) {
            const MessageFormat& format = texts::kSizeBeyondSysInfo;
            m_wnd.MessageBox(MessageKind::Error,
                             MessageOf(format, FormatText(format.pszEnglish, m_st.m_strPath[0].c_str(), entry.dwSize, v),
                                       FormatText(format.pszChinese, m_st.m_strFileName[0].c_str())));
            return;
        }
        if (mode == PackMode::Normal || mode == PackMode::McuOnly) {
            ShowOffset(0);
            m_wnd.EnableWindow(kRowOffsetIds[0], false);
        } else if (mode == PackMode::CpuOnly) {
            entry.dwOffset = AlignUp(m_st.m_nSysInfoAddr + 2 * m_st.m_nSysInfoGap);
            ShowOffset(0);
        }
    } else if (platform == ChipPlatform::R260 &&
               ((nRow == 1 && mode == PackMode::Normal) ||
                (nRow == 2 && m_st.m_bFastboot != 0 && mode != PackMode::McuOnly))) {
        entry.dwOffset = PastSysInfoBlocks();
        ShowOffset(nRow);
    }
    file.Close();

    if (nRow == 0) {
        for (int nId : {IDC_COMBO_PLATFORM, IDC_COMBO_PACKMODE, IDC_EDIT_SYSINFO_ADDR, IDC_EDIT_SYSINFO_GAP}) {
            m_wnd.EnableWindow(nId, false);
        }
    }
    m_wnd.SetDlgItemText(kRowPathIds[n], m_st.m_strPath[n]);
    m_wnd.SetDlgItemText(kRowSizeIds[n], FormatHexText(entry.dwSize));
    m_st.m_nRefreshRow = nRow;
    RecalcOffsets(nRow);
}

void CCorvaLogic::OnImportFastboot()
{
    if (!CheckRowOrder(1)) {
        return;
    }
    if (m_st.FileCount() < 2) {
        OnAddRow();
    }
    const auto answer = m_wnd.FileDialog({FileDialogKind::Open, texts::kDefaultNameFastboot});
    if (!answer) {
        return;
    }
    m_st.m_strPath[1] = answer->strPathName;
    m_st.m_strFileName[1] = answer->strFileName;

    CInputFile file;
    const std::optional<std::uint32_t> dwSize = OpenRowFile(m_wnd, m_st, 1, file);
    if (!dwSize) {
        return;
    }
    FileEntry& entry = m_st.Entry(1);
    entry.dwSize = *dwSize;
    entry.dwOffset = AlignUp(m_st.Entry(0).dwSize);
    ShowOffset(1);
    ReadAvailableWordBytes(file, 28, m_st.m_dwFastbootWord28);
    ReadAvailableWordBytes(file, 32, m_st.m_dwFastbootWord32);
    file.Close();

    m_wnd.EnableWindow(IDC_BTN_FASTBOOT, false);
    m_wnd.EnableWindow(kRowOpenIds[1], false);
    m_st.m_bFastboot = 1;
    m_wnd.SetDlgItemText(kRowPathIds[1], m_st.m_strPath[1]);
    m_wnd.SetDlgItemText(kRowSizeIds[1], FormatHexText(entry.dwSize));
    m_st.m_nRefreshRow = 1;
    RecalcOffsets(1);
}

}  // namespace corva
