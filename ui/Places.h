#pragma once

#include <memory>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace corva {

// What the window keeps between runs: the folder last used for each kind of file, the recent
// projects and the window's place on the screen.
class CPlaces {
public:
    enum class Kind { RowFile, Output, Project };
    static constexpr int kRecentProjects = 8;

    // The settings live in strFile (an INI file) when given, else in the user's usual place;
    // the environment variable CORVA_SETTINGS names a file in place of the usual one.
    explicit CPlaces(const QString& strFile = QString());

    QString Folder(Kind kind) const;
    void RememberFolder(Kind kind, const QString& strFolder);

    QStringList RecentProjects() const;
    void AddRecentProject(const QString& strPath);

    QByteArray WindowGeometry() const;
    void SetWindowGeometry(const QByteArray& geometry);

private:
    std::unique_ptr<QSettings> m_pSettings;
};

}  // namespace corva
