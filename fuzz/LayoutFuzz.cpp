/*
 * Drives the dialog's offset logic with arbitrary settings and then an arbitrary series of edits.
 * The input first fills the controls and the merge state; what is left is spent on recalculations,
 * committed offsets, typed offsets and timer events, all on the same dialog, so effects build up.
 * After a recalculation from a placed row or an accepted commit, CheckFollowsRowBefore tests the
 * rows behind it.
 */
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/NumberText.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/CorvaLogic.h"
#include "core/dialog/HeadlessDialog.h"
#include "fuzz/FuzzSupport.h"

using namespace corva;

namespace {

// Rows after a layout's start row lie at the aligned end of the row before them, unless an R260
// rule put them past the SYSINFO blocks or a 32-bit sum wrapped.
void CheckFollowsRowBefore(const CCorvaLogic& logic, int nFrom)
{
    const MergeState& st = logic.State();
    if (!IsAcceptedAlignment(st.m_nAlign)) {
        return;
    }
    // End of the second SYSINFO block, in 64 bits so that large addresses do not wrap.
    const std::uint64_t nPastBlocks = std::uint64_t{st.m_nSysInfoAddr} + st.m_nSysInfoGap + kSysInfoBlockSize;
    for (int i = nFrom; i < st.FileCount(); ++i) {
        const std::uint64_t nEnd = std::uint64_t{st.Entry(i - 1).dwOffset} + st.Entry(i - 1).dwSize;
        const std::uint32_t dwOffset = st.Entry(i).dwOffset;
        // Rounding up adds less than one alignment, so this catches sums that might wrap: end
        // 0xFFFFFFF0 with alignment 0x20 gives 0x100000010. It returns instead of skipping the
        // row, because later rows build on the wrapped offset.
        if (nEnd + st.m_nAlign > 0xFFFFFFFFULL || nPastBlocks + st.m_nAlign > 0xFFFFFFFFULL) {
            return;
        }
        FUZZ_CHECK(dwOffset % st.m_nAlign == 0);
        FUZZ_CHECK(dwOffset >= nEnd || dwOffset >= nPastBlocks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider in(pData, nSize);
    CHeadlessDialog dialog;
    CHeadlessWindow& wnd = dialog.Window();
    CCorvaLogic& logic = dialog.Logic();

    MergeState& st = logic.State();
    wnd.SetCurSel(IDC_COMBO_PLATFORM, in.ConsumeIntegralInRange<int>(-1, 3));
    wnd.SetCurSel(IDC_COMBO_PACKMODE, in.ConsumeIntegralInRange<int>(-1, 3));
    // Half the cases take a power of two from 4 to 4096, the others free text of up to six
    // characters.
    wnd.Retype(IDC_EDIT_ALIGN, in.ConsumeBool() ? std::to_string(4U << in.ConsumeIntegralInRange(0, 10))
                                                : in.ConsumeRandomLengthString(6));
    wnd.SetDlgItemText(IDC_EDIT_SYSINFO_ADDR, FormatHexText(in.ConsumeIntegral<std::uint32_t>()));
    wnd.SetDlgItemText(IDC_EDIT_SYSINFO_GAP, FormatHexText(in.ConsumeIntegral<std::uint32_t>()));
    st.m_bFastboot = in.ConsumeBool() ? 1 : 0;
    // At least one row, so the range for nRow below is never empty.
    st.m_hdr.nFileCount = in.ConsumeIntegralInRange<std::uint32_t>(1, kMaxRows);
    logic.ShowRows();
    for (int i = 0; i < st.FileCount(); ++i) {
        st.Entry(i).dwSize = in.ConsumeIntegral<std::uint32_t>();
        // Zero is made common because the recalculation case below treats it as a row not yet
        // placed.
        st.Entry(i).dwOffset = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint32_t>();
        if (in.ConsumeBool()) {
            wnd.SetDlgItemText(kRowPathIds[static_cast<std::size_t>(i)], "row.bin");
        }
    }

    while (in.remaining_bytes() > 0) {
        const int nRow = in.ConsumeIntegralInRange<int>(0, st.FileCount() - 1);
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            // Read before the call, which may change the offset.
            const bool bFresh = st.Entry(nRow).dwOffset == 0;
            logic.RecalcOffsets(nRow);
            if (!bFresh) {
                CheckFollowsRowBefore(logic, nRow + 1);
            }
            break;
        }
        case 1: {
            // Half the values lose their low 12 bits, as 0x12345678 becomes 0x12345000, so that
            // multiples of 4096 come up often.
            const std::uint32_t v = in.ConsumeIntegral<std::uint32_t>() & ~std::uint32_t{in.ConsumeBool() ? 0xFFFU : 0U};
            // A refused offset leaves nothing to check here.
            if (logic.CommitRowOffset(nRow, v)) {
                FUZZ_CHECK(st.Entry(nRow).dwOffset == v);
                CheckFollowsRowBefore(logic, nRow + 1);
            }
            break;
        }
        case 2:
            wnd.Retype(kRowOffsetIds[static_cast<std::size_t>(nRow)], in.ConsumeRandomLengthString(24));
            wnd.PressEnter(kRowOffsetIds[static_cast<std::size_t>(nRow)]);
            break;
        default:
            wnd.FireTimer(in.ConsumeBool() ? IDT_OFFSET_SHIFT : IDT_OFFSET_RESTORE);
            break;
        }
    }
    return 0;
}
