#pragma once

#include <cstdint>

#include <QObject>
#include <QStringList>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace corva {

class IWindowServices;

class CCorvaLogic;
class CLayoutMapStrip;

// The layout map and the status line below the dialog, with the build's progress bar beside the
// status text. They show what the core's map view says of the rows as they stand; nothing here
// reads a file.
class CMapStatusLine : public QObject {
    Q_OBJECT

public:
    // Adds the map and the status line to the window's layout, below what it holds.
    CMapStatusLine(QWidget& window, QVBoxLayout& layout);

    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    QString StatusText() const;

    // The map of what 输出 would build from the fields as they stand, and the status line: the
    // leading lines, then the map's notes. Hides the progress bar: no build runs.
    void Refresh(const CCorvaLogic& logic, const IWindowServices& wnd, const QStringList& leading);
    void ShowProgress(std::uint64_t nDone, std::uint64_t nTotal);

private:
    CLayoutMapStrip* m_pMap = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
};

}  // namespace corva
