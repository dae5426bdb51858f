/*
 * Turns dropped files into the clicks a user would make: the path is queued as the file dialog's
 * answer, the row's open button is clicked, and the window's message count tells whether it went
 * through. A drop of several files repeats this row by row, clicking add when the rows run out.
 */
#include "core/project/FileDrop.h"

#include <algorithm>
#include <cctype>

#include "core/dialog/ControlIds.h"
#include "core/files/FileIo.h"

namespace corva {

namespace {

constexpr char kProjectExtension[] = ".json";

// Takes one action and tells whether it went through without a message box.
template <typename Action>
bool QuietAction(IUserActions& wnd, Action action)
{
    const std::size_t nMessages = wnd.Messages().size();
    // Messages from earlier actions may still be listed, so the count is compared rather than the
    // list tested for being empty.
    return action() && wnd.Messages().size() == nMessages;
}

}  // namespace

bool DropFileOnRow(IUserActions& wnd, int nRow, const std::string& strPath)
{
    if (nRow < 0 || nRow >= kMaxRows) {
        return false;
    }
    wnd.QueueFileDialogAnswer(strPath);
    const bool bLoaded = QuietAction(wnd, [&] { return wnd.Click(kRowOpenIds[static_cast<std::size_t>(nRow)]); });
    // A handler that refused before its file dialog leaves the answer unused.
    wnd.ClearFileDialogAnswers();
    return bLoaded;
}

int DropFilesOnWindow(IUserActions& wnd, const CCorvaLogic& logic, const std::vector<std::string>& files, int nFirstRow)
{
    int nLoaded = 0;
    for (const std::string& strPath : files) {
        const int nRow = nFirstRow + nLoaded;
        if (nRow >= logic.State().FileCount() && !QuietAction(wnd, [&] { return wnd.Click(IDC_BTN_ADD); })) {
            break;
        }
        if (!DropFileOnRow(wnd, nRow, strPath)) {
            break;
        }
        ++nLoaded;
    }
    return nLoaded;
}

bool IsProjectFileName(const std::string& strPath)
{
    std::string strName = FileNameOf(strPath);
    std::transform(strName.begin(), strName.end(), strName.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // The length test refuses a bare ".json": "a.json" has 6 characters, more than the 5 of the
    // extension.
    return strName.size() > sizeof kProjectExtension - 1 && strName.ends_with(kProjectExtension);
}

}  // namespace corva
