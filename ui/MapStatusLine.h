#pragma once

#include <cstdint>

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corva {

class IWindowServices;

class CCorvaLogic;
class CElidedStatus;
class CLayoutMapStrip;

// The layout map below the dialog, and the status bar: the status text in one line, cut short to
// the window's width with the whole text in its tooltip, the map's views, and the build's progress:
// a bar, the bytes written and the speed, and a button that cancels the write. They show what the
// core's map view says of the rows as they stand; nothing here reads a file.
class CMapStatusLine : public QObject {
    Q_OBJECT

public:
    // Adds the map to the layout, below what it holds, and the rest to the status bar.
    CMapStatusLine(QWidget& window, QVBoxLayout& mapLayout, QStatusBar& statusBar);

    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    // The whole status text, its lines apart: the warnings first, then the other notes, then the
    // last build's result.
    QString StatusText() const;
    // The live warnings alone, with their mark; empty when there are none.
    QString WarningText() const;
    // The last build's result, and whether it still stands for the window's contents.
    QString BuiltText() const;
    bool IsBuiltCurrent() const { return m_bBuiltCurrent; }
    // The block the map's keyboard focus is on, in one line; empty while the map has no focus.
    QString FocusedBlockText() const;
    QToolButton& FitToRowsButton() { return *m_pFitToRows; }
    // The build's progress controls, which nothing of the map may cover.
    const QProgressBar& ProgressBar() const { return *m_pProgress; }
    const QPushButton& CancelButton() const { return *m_pCancel; }
    QToolButton& WholeImageButton() { return *m_pWholeImage; }

    // The map of what 输出 would build from the fields as they stand, and the status line: the
    // map's notes, marked and counted, then the other lines. Hides the progress bar: no build runs.
    void Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& others);
    // The last build's result apart from the rest, dimmed once the window no longer holds what
    // it built from; an empty text shows none.
    void ShowBuilt(const QString& strBuilt, bool bCurrent);
    // The write of the image starts and ends; it can be cancelled in between.
    void BeginWrite();
    void EndWrite();
    void ShowProgress(std::uint64_t nDone, std::uint64_t nTotal);
    QString ProgressText() const;

signals:
    void cancelClicked();

private:
    void ShowFocusedBlock();

    CLayoutMapStrip* m_pMap = nullptr;
    CElidedStatus* m_pStatus = nullptr;
    CElidedStatus* m_pBuilt = nullptr;
    CElidedStatus* m_pFocusedBlock = nullptr;
    QString m_strWarnings;
    bool m_bBuiltCurrent = false;
    QProgressBar* m_pProgress = nullptr;
    QToolButton* m_pFitToRows = nullptr;
    QToolButton* m_pWholeImage = nullptr;
    QLabel* m_pProgressText = nullptr;
    QPushButton* m_pCancel = nullptr;
    QElapsedTimer m_writeClock;
};

}  // namespace corva
