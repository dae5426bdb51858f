#pragma once

#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QString>

#include "core/image/Manifest.h"

class QAction;
class QMenu;
class QWidget;

namespace corva {

class CCorvaDlg;
class CPlaces;

// The image the output button wrote last: its length and hashes for the status line, and its
// manifest for export. All of it is taken by the build in the pass that writes the image; nothing
// is read again.
class CWrittenImage : public QObject {
    Q_OBJECT

public:
    CWrittenImage(QWidget& window, CPlaces& places);

    // The dialog's builds fill the manifest from now on.
    void Watch(CCorvaDlg& dlg);
    // After an event of the dialog: takes the manifest of an image it has just written, its rows
    // named as the open project names them, as corva-cli names them from that project. True
    // when it took one.
    bool Take(const CCorvaDlg& dlg, const std::optional<std::string>& projectPath);
    void AddToMenu(QMenu& file);

    bool HasImage() const { return m_written.has_value(); }
    const BuildManifest& Manifest() const { return m_written->manifest; }
    // The line for the status: path, length, CRC-32 and SHA-256; empty while none was written.
    QString StatusLine() const;
    // Asks for a file and writes the manifest there; false when nothing was written.
    bool Export();

private:
    struct Written {
        std::string strPath;
        BuildManifest manifest;
        std::set<int> fullPathRows;  // named by the path the build read: no project names them
    };

    QWidget& m_window;
    CPlaces& m_places;
    BuildManifest m_pending;
    std::optional<Written> m_written;
    QAction* m_pExport = nullptr;
};

}  // namespace corva
