#pragma once

#include <cstdint>

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corva {

class CCorvaLogic;
class CLayoutMapStrip;

// The layout map and the status line below the dialog, with the build's progress beside the
// status text: a bar, the bytes written and the speed, and a button that cancels the write. They
// show what the core's map view says of the rows as they stand; nothing here reads a file.
class CMapStatusLine : public QObject {
    Q_OBJECT

public:
    // Adds the map and the status line to the window's layout, below what it holds.
    CMapStatusLine(QWidget& window, QVBoxLayout& layout);

    CLayoutMapStrip& MapStrip() { return *m_pMap; }
    QString StatusText() const;

    // The map of the rows as they stand, and the status line: the leading lines, then the map's
    // notes. Hides the progress bar: no build runs.
    void Refresh(const CCorvaLogic& logic, const QStringList& leading);
    // The write of the image starts and ends; it can be cancelled in between.
    void BeginWrite();
    void EndWrite();
    void ShowProgress(std::uint64_t nDone, std::uint64_t nTotal);
    QString ProgressText() const;

signals:
    void cancelClicked();

private:
    CLayoutMapStrip* m_pMap = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pProgressText = nullptr;
    QPushButton* m_pCancel = nullptr;
    QElapsedTimer m_writeClock;
};

}  // namespace corva
