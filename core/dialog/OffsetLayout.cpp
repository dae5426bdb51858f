#include "core/base/NumberText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"
#include "core/image/LayoutMap.h"

namespace corva {

std::uint32_t CCorvaLogic::AlignUp(std::uint32_t v) const
{
    // The alignment follows its field as typed and is 0 while the field holds no number; with
    // nothing to align to, a value stays as it is. The Enter commit and the build refuse 0.
    return AlignUpTo(v, m_st.m_nAlign);
}

void CCorvaLogic::RecalcOffsets(int nRow)
{
    const ChipPlatform platform = CurrentPlatform();
    const PackMode mode = CurrentPackMode();
    const int nCount = m_st.FileCount();

    if (m_st.Entry(nRow).dwOffset != 0) {
        // A row already placed only moves up: with 0x2000 stored, 0x3000 in the field is taken and
        // 0x1000 is not.
        const std::uint32_t v = ParseHexText(OffsetText(nRow));
        if (v > m_st.Entry(nRow).dwOffset) {
            m_st.Entry(nRow).dwOffset = v;
        }
        for (int i = nRow + 1; i < nCount; ++i) {
            m_st.Entry(i).dwOffset = AlignUp(m_st.RowEnd(i - 1));
        }
    } else {
        const bool bR260 = platform == ChipPlatform::R260;
        // A stored 0 has this row and those below it laid afresh.
        for (int i = nRow; i < nCount; ++i) {
            std::uint32_t dwOffset = 0;
            if (i == 0) {
                dwOffset = 0;
            } else if (i == 1 && bR260 && m_st.m_bFastboot == 0 && mode == PackMode::Normal) {
                // Without fastboot the second row jumps past the SYSINFO blocks; with it, the
                // third does.
                dwOffset = PastSysInfoBlocks();
            } else if (i == 2 && bR260 && m_st.m_bFastboot == 1 && mode != PackMode::McuOnly) {
                dwOffset = PastSysInfoBlocks();
            } else {
                dwOffset = AlignUp(m_st.RowEnd(i - 1));
            }
            m_st.Entry(i).dwOffset = dwOffset;
        }
    }

    for (int i = 0; i < nCount; ++i) {
        // Blank fields stay blank except this row's own, and row 0 is skipped while it shows no
        // path.
        if ((!OffsetText(i).empty() || i == nRow) && (IsPathShown(i) || i != 0)) {
            ShowOffset(i);
        }
    }
    m_wnd.SetTimer(IDT_OFFSET_SHIFT, kOffsetShiftMs);
}

bool CCorvaLogic::CommitRowOffset(int nRow, std::uint32_t v)
{
    // An alignment of 0 aligns nothing (see AlignUp), so no offset is refused for it.
    const std::uint32_t r = m_st.m_nAlign == 0 ? 0 : v % m_st.m_nAlign;
    if (r != 0) {
        const std::uint32_t dwNext = AlignUp(v);
        const auto nAlign = static_cast<int>(m_st.m_nAlign);
        const MessageFormat& format = texts::kOffsetNotAligned;
        m_wnd.MessageBox(MessageKind::Error,
                         MessageOf(format, FormatText(format.pszEnglish, nRow + 1, v, nAlign, dwNext, dwNext + m_st.m_nAlign),
                                   FormatText(format.pszChinese, nAlign, dwNext, dwNext + m_st.m_nAlign)));
        return false;
    }
    if (nRow > 0) {
        const std::uint32_t m = AlignUp(m_st.RowEnd(nRow - 1));
        if (v < m) {
            const MessageFormat& format = texts::kOffsetTooSmall;
            m_wnd.MessageBox(MessageKind::Warning, MessageOf(format, FormatText(format.pszEnglish, nRow + 1, v, m),
                                                             FormatText(format.pszChinese, m)));
        }
    }
    m_st.Entry(nRow).dwOffset = v;
    for (int i = nRow + 1; i < m_st.FileCount(); ++i) {
        m_st.Entry(i).dwOffset = AlignUp(m_st.RowEnd(i - 1));
        if (!OffsetText(i).empty()) {
            ShowOffset(i);
        }
    }
    return true;
}

}  // namespace corva
