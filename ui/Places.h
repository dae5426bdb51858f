#pragma once

#include <memory>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace corva {

// What the window keeps between runs: the folder last used for each kind of file, the recent
// projects and the window's place on the screen.
class CPlaces {
public:
    enum class Kind { RowFile, Output, Project };
    static constexpr int kRecentProjects = 8;

    // The settings live in strFile (an INI file) when given, else in the user's usual place;
    // the environment variable CORVA_SETTINGS names a file in place of the usual one. A file that
    // does not read as settings (a project, a pipe, a device, one larger than settings are) is left
    // as it is: the places are then kept for this run only.
    explicit CPlaces(const QString& strFile = QString());

    // The settings file that did not read as one, which is never written; empty when none.
    const QString& UnreadFile() const { return m_strUnreadFile; }
    // The settings file that could not be written; the places are then kept for this run only.
    const QString& UnwritableFile() const { return m_strUnwritableFile; }

    QString Folder(Kind kind) const;
    void RememberFolder(Kind kind, const QString& strFolder);

    QStringList RecentProjects() const;
    void AddRecentProject(const QString& strPath);
    void RemoveRecentProject(const QString& strPath);

    QByteArray WindowGeometry() const;
    void SetWindowGeometry(const QByteArray& geometry);

private:
    QVariant Value(const QString& strKey) const;
    void SetValue(const QString& strKey, const QVariant& value);

    std::unique_ptr<QSettings> m_pSettings;
    QString m_strUnreadFile;
    QString m_strUnwritableFile;
    QVariantMap m_thisRun;
};

}  // namespace corva
