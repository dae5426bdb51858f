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
}

QString CPlaces::Folder(Kind kind) const
{
    const QString strFolder = m_pSettings->value(FolderKey(kind)).toString();
    return !strFolder.isEmpty() && QDir(strFolder).exists() ? strFolder : QString();
}

void CPlaces::RememberFolder(Kind kind, const QString& strFolder)
{
    m_pSettings->setValue(FolderKey(kind), strFolder);
}

QStringList CPlaces::RecentProjects() const
{
    return m_pSettings->value(kRecentKey).toStringList();
}

void CPlaces::AddRecentProject(const QString& strPath)
{
    QStringList recent = RecentProjects();
    recent.removeAll(strPath);
    recent.prepend(strPath);
    while (recent.size() > kRecentProjects) {
        recent.removeLast();
    }
    m_pSettings->setValue(kRecentKey, recent);
}

QByteArray CPlaces::WindowGeometry() const
{
    return m_pSettings->value(kGeometryKey).toByteArray();
}

void CPlaces::SetWindowGeometry(const QByteArray& geometry)
{
    m_pSettings->setValue(kGeometryKey, geometry);
}

}  // namespace corva
