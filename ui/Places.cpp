#include "ui/Places.h"

#include <QDir>

namespace corva {

namespace {

constexpr char kSettingsVariable[] = "CORVA_SETTINGS";
constexpr char kRecentKey[] = "recentProjects";
constexpr char kGeometryKey[] = "windowGeometry";

QString FolderKey(CPlaces::Kind kind)
{
    switch (kind) {
    case CPlaces::Kind::RowFile:
        return QStringLiteral("folders/rowFiles");
    case CPlaces::Kind::Output:
        return QStringLiteral("folders/output");
    case CPlaces::Kind::Project:
        return QStringLiteral("folders/projects");
    }
    return {};
}

}  // namespace

CPlaces::CPlaces(const QString& strFile)
{
    QString strPath = strFile;
    if (strPath.isEmpty()) {
        strPath = qEnvironmentVariable(kSettingsVariable);
    }
    m_pSettings = strPath.isEmpty()
                      ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("corva"),
                                                    QStringLiteral("corva"))
                      : std::make_unique<QSettings>(strPath, QSettings::IniFormat);
    // Read as the object is made: a file of another kind (a project, say) would be replaced by
    // the first value written back.
    if (m_pSettings->status() != QSettings::NoError) {
        m_strUnreadFile = m_pSettings->fileName();
        m_pSettings.reset();
    }
}

QVariant CPlaces::Value(const QString& strKey) const
{
    return m_pSettings ? m_pSettings->value(strKey) : m_thisRun.value(strKey);
}

void CPlaces::SetValue(const QString& strKey, const QVariant& value)
{
    if (m_pSettings) {
        m_pSettings->setValue(strKey, value);
    } else {
        m_thisRun.insert(strKey, value);
    }
}

QString CPlaces::Folder(Kind kind) const
{
    const QString strFolder = Value(FolderKey(kind)).toString();
    return !strFolder.isEmpty() && QDir(strFolder).exists() ? strFolder : QString();
}

void CPlaces::RememberFolder(Kind kind, const QString& strFolder)
{
    SetValue(FolderKey(kind), strFolder);
}

QStringList CPlaces::RecentProjects() const
{
    return Value(QLatin1String(kRecentKey)).toStringList();
}

void CPlaces::AddRecentProject(const QString& strPath)
{
    QStringList recent = RecentProjects();
    recent.removeAll(strPath);
    recent.prepend(strPath);
    while (recent.size() > kRecentProjects) {
        recent.removeLast();
    }
    SetValue(QLatin1String(kRecentKey), recent);
}

QByteArray CPlaces::WindowGeometry() const
{
    return Value(QLatin1String(kGeometryKey)).toByteArray();
}

void CPlaces::SetWindowGeometry(const QByteArray& geometry)
{
    SetValue(QLatin1String(kGeometryKey), geometry);
}

}  // namespace corva
