#pragma once

#include <cstdint>

#include <QObject>
#include <QStringList>

class QProgressBar;
class QStatusBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace corva {

class IWindowServices;

class CCorvaLogic;
class CElidedStatus;
class CLayoutMapStrip;

// The layout map below the dialog, and the status bar: the status text in one line, cut short to
// the window's width with the whole text in its tooltip, the build's progress bar, and the map's
// views. They show what the core's map view says of the rows as they stand; nothing here reads a
// file.
class CMapStatusLine : public QObject {
    Q_OBJECT

public:
    // Adds the map to the layout, below what it holds, and the rest to the status bar.
    CMapStatusLine(QWidget& window, QVBoxLayout& mapLayout, QStatusBar& statusBar);

    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    // The whole status text, its lines apart.
    QString StatusText() const;
    QToolButton& FitToRowsButton() { return *m_pFitToRows; }
    QToolButton& WholeImageButton() { return *m_pWholeImage; }

    // The map of what 输出 would build from the fields as they stand, and the status line: the
    // leading lines, then the map's notes. Hides the progress bar: no build runs.
    void Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& leading);
    void ShowProgress(std::uint64_t nDone, std::uint64_t nTotal);

private:
    CLayoutMapStrip* m_pMap = nullptr;
    CElidedStatus* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QToolButton* m_pFitToRows = nullptr;
    QToolButton* m_pWholeImage = nullptr;
};

}  // namespace corva
