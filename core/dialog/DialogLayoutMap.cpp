#include "core/dialog/DialogLayoutMap.h"

#include <algorithm>
#include <string_view>

#include "core/base/HexDigits.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/base/MessageTexts.h"
#include "core/dialog/ControlIds.h"
#include "core/files/FileIo.h"
#include "core/image/Platforms.h"

namespace corva {

namespace {

std::string_view Trimmed(std::string_view strText)
{
    const std::size_t nBegin = strText.find_first_not_of(' ');
    if (nBegin == std::string_view::npos) {
        return {};
    }
    // A non-blank character exists here, so the second search can't fail. For two blanks, "0x10"
    // and one blank, the first is at 2 and the last at 5, giving length 4.
    return strText.substr(nBegin, strText.find_last_not_of(' ') + 1 - nBegin);
}

// Whether 输出 reads the whole text: "0x" and hexadecimal digits. The blanks the offset
// animation puts in front are the window's, not the user's.
bool IsHexText(std::string_view strText)
{
    const std::string_view strTrimmed = Trimmed(strText);
    // An empty or blank field passes and gets no note, while a bare "0x" fails because at least
    // one digit must follow the prefix.
    return strTrimmed.empty() ||
           (strTrimmed.size() > 2 && strTrimmed[0] == '0' && (strTrimmed[1] == 'x' || strTrimmed[1] == 'X') &&
            std::all_of(strTrimmed.begin() + 2, strTrimmed.end(), IsHexDigit));
}

// A text that begins with 0x, the character after it that is no digit: the text does begin so.
std::optional<std::string> BadDigitAfterPrefix(std::string_view strText)
{
    const std::string_view strTrimmed = Trimmed(strText);
    if (strTrimmed.size() > 2 && strTrimmed[0] == '0' && (strTrimmed[1] == 'x' || strTrimmed[1] == 'X')) {
        return FirstNonHexDigit(strTrimmed.substr(2));
    }
    return std::nullopt;
}

void NoteFieldsNotHex(const CCorvaLogic& logic, const IWindowServices& wnd, std::vector<Message>& notes)
{
    const MergeState& st = logic.State();
    for (int i = 0; i < st.FileCount(); ++i) {
        const std::string strText = wnd.GetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(i)]);
        if (!IsRowPathShown(wnd, i) || IsHexText(strText)) {
            continue;
        }
        const auto dwRead = static_cast<unsigned>(ParseHexText(strText));
        if (const std::optional<std::string> strBad = BadDigitAfterPrefix(strText)) {
            notes.push_back(MakeMessage(texts::kMapRowOffsetBadDigit, i + 1, ShownText(strText), ShownText(*strBad), dwRead));
        } else {
            notes.push_back(MakeMessage(texts::kMapRowOffsetNotHex, i + 1, ShownText(strText), dwRead));
        }
    }
    if (!SysInfoFieldsEnabled(logic.CurrentPlatform(), logic.CurrentPackMode())) {
        return;
    }
    const std::pair<int, const MessageFormat*> fields[] = {{IDC_EDIT_SYSINFO_ADDR, &texts::kFieldWordSysInfoAddr},
                                                           {IDC_EDIT_SYSINFO_GAP, &texts::kFieldWordSysInfoGap}};
    for (const auto& [nId, pName] : fields) {
        const std::string strText = wnd.GetDlgItemText(nId);
        if (IsHexText(strText)) {
            continue;
        }
        const auto dwRead = static_cast<unsigned>(ParseHexText(strText));
        if (const std::optional<std::string> strBad = BadDigitAfterPrefix(strText)) {
            notes.push_back(MakeMessage(texts::kMapFieldBadDigit, *pName, ShownText(strText), ShownText(*strBad), dwRead));
        } else {
            notes.push_back(MakeMessage(texts::kMapFieldNotHex, *pName, ShownText(strText), dwRead));
        }
    }
}

}  // namespace

LayoutMapInput LayoutMapInputOf(const CCorvaLogic& logic)
{
    const MergeState& st = logic.State();
    LayoutMapInput input{st.PlanRows(), st.Settings(logic.CurrentPlatform(), logic.CurrentPackMode()), st.m_nAlign, {}};
    // The BurnImage header copies lie inside row 1's file; the logic keeps where the second is, so
    // drawing the map reads no file.
    if (PlatformFindsCopyInRow1(input.settings)) {
        input.burnImageCopyInRow1 = logic.BurnImageCopyOffset();
    }
    return input;
}

LayoutMapView MakeLayoutMapView(const CCorvaLogic& logic)
{
    return MakeLayoutMapView(LayoutMapInputOf(logic));
}

// Lists the loaded rows whose field parses to something other than the stored offset, as pairs of
// one-based row number and parsed value.
std::vector<std::pair<int, std::uint32_t>> TypedOffsets(const CCorvaLogic& logic, const IWindowServices& wnd)
{
    const MergeState& st = logic.State();
    std::vector<std::pair<int, std::uint32_t>> typed;
    for (int i = 0; i < st.FileCount(); ++i) {
        const std::string strText = wnd.GetDlgItemText(kRowOffsetIds[static_cast<std::size_t>(i)]);
        const std::uint32_t dwEntered = st.Entry(i).dwOffset;
        // The field as the window writes it, shifted or not, holds the entered value.
        if (!IsRowPathShown(wnd, i) || Trimmed(strText) == FormatHexText(dwEntered)) {
            continue;
        }
        // As 输出 reads it: the text whole, blanks and all.
        if (const std::uint32_t dwTyped = ParseHexText(strText); dwTyped != dwEntered) {
            // Text spelled differently from FormatHexText but parsing to the same value is no
            // change and is left out.
            typed.emplace_back(i + 1, dwTyped);
        }
    }
    return typed;
}

LayoutMapView PreviewLayoutMapView(const CCorvaLogic& logic, const IWindowServices& wnd)
{
    LayoutMapInput input = LayoutMapInputOf(logic);
    // A row whose file did not load (gone, unreadable, too large) keeps the name it was given, and
    // nothing of the file: the map shows the window as it was before that step.
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        if (!IsRowPathShown(wnd, static_cast<int>(i))) {
            input.rows[i].strPath.clear();
        }
    }
    const std::vector<std::pair<int, std::uint32_t>> typed = TypedOffsets(logic, wnd);
    for (const auto& [nRow, dwOffset] : typed) {
        input.rows.at(static_cast<std::size_t>(nRow - 1)).entry.dwOffset = dwOffset;
    }
    LayoutMapView view = MakeLayoutMapView(input);
    for (MapBlock& block : view.blocks) {
        block.bUncommitted = block.kind == MapBlockKind::Row &&
                             std::any_of(typed.begin(), typed.end(), [&](const auto& row) { return row.first == block.nRow; });
    }
    std::vector<Message> notes;
    NoteFieldsNotHex(logic, wnd, notes);
    const MergeState& st = logic.State();
    if (PlatformFindsCopyInRow1(input.settings) && IsRowPathShown(wnd, 0) && !input.burnImageCopyInRow1 &&
        !logic.BurnImageCopyPending()) {
        const MessageFormat& format = texts::kMapNoBurnImageCopy;
        notes.push_back(MessageOf(format, FormatText(format.pszEnglish, ShownText(st.m_strPath[0]).c_str()),
                                  FormatText(format.pszChinese, ShownText(FileNameOf(st.m_strPath[0])).c_str())));
    }
    view.notes.insert(view.notes.begin(), notes.begin(), notes.end());
    const std::vector<Message> rowNotes = logic.RowFileNotes();
    view.notes.insert(view.notes.end(), rowNotes.begin(), rowNotes.end());
    return view;
}

}  // namespace corva
