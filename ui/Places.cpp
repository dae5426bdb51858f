#include "ui/Places.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "core/files/FileIo.h"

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

// Settings of a few paths take a few KiB; a larger file is something else.
constexpr std::uint64_t kMaxSettingsBytes = std::uint64_t{1} << 20;

// Whether the file reads as the INI text the settings are written in: a regular file of a
// settings file's size, UTF-8 lines, each blank, a comment, a [section] or key=value. Read here
// without waiting for a pipe's writer and only up to the size a settings file has: Qt opens the
// file with a plain open and reads it whole. Qt's own reader also skips whatever else it meets,
// and would then write the keys it has over all of it.
bool ReadsAsSettings(const QString& strPath)
{
    const std::string strFile = strPath.toStdString();
    if (!PathExists(strFile)) {
        return true;
    }
    CInputFile file;
    if (!file.Open(strFile) || file.GetLength() > kMaxSettingsBytes) {
        return false;
    }
    QByteArray bytes(static_cast<qsizetype>(file.GetLength()), Qt::Uninitialized);
    bool bFailed = false;
    bytes.truncate(static_cast<qsizetype>(file.ReadAt(0, bytes.data(), static_cast<std::size_t>(bytes.size()), &bFailed)));
    if (bFailed || bytes.contains('\0')) {
        return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString strText = decoder.decode(bytes);
    if (decoder.hasError()) {
        return false;
    }
    for (const QString& strLine : strText.split(QLatin1Char('\n'))) {
        const QString strTrimmed = strLine.trimmed();
        if (strTrimmed.isEmpty() || strTrimmed.startsWith(QLatin1Char(';')) || strTrimmed.startsWith(QLatin1Char('#')) ||
            (strTrimmed.startsWith(QLatin1Char('[')) && strTrimmed.endsWith(QLatin1Char(']')))) {
            continue;
        }
        // Keys are written with such characters escaped.
        const QString strKey = strTrimmed.section(QLatin1Char('='), 0, 0).trimmed();
        const bool bEscapedKey = std::none_of(strKey.begin(), strKey.end(), [](QChar ch) {
            return ch == QLatin1Char('"') || ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('[') ||
                   ch == QLatin1Char(']');
        });
        if (!strTrimmed.contains(QLatin1Char('=')) || strKey.isEmpty() || !bEscapedKey) {
            return false;
        }
    }
    return true;
}

}  // namespace

CPlaces::CPlaces(const QString& strFile)
{
    QString strPath = strFile;
    if (strPath.isEmpty()) {
        strPath = qEnvironmentVariable(kSettingsVariable);
    }
    // A named file is looked at before Qt opens it, as Qt opens it the moment the object is made.
    // The usual place is known only then; the window alone writes there.
    if (!strPath.isEmpty() && !ReadsAsSettings(strPath)) {
        m_strUnreadFile = QFileInfo(strPath).absoluteFilePath();
        return;
    }
    m_pSettings = strPath.isEmpty()
                      ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("corva"),
                                                    QStringLiteral("corva"))
                      : std::make_unique<QSettings>(strPath, QSettings::IniFormat);
    // Read as the object is made: a file of another kind (a project, say) would be replaced by
    // the first value written back.
    if (m_pSettings->status() != QSettings::NoError || (strPath.isEmpty() && !ReadsAsSettings(m_pSettings->fileName()))) {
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
    if (!m_pSettings) {
        m_thisRun.insert(strKey, value);
        return;
    }
    m_pSettings->setValue(strKey, value);
    // Written at once, so that a file that cannot be written is known while the user is here,
    // not lost silently at exit; from then on the values live in this run.
    m_pSettings->sync();
    if (m_pSettings->status() == QSettings::AccessError) {
        m_strUnwritableFile = m_pSettings->fileName();
        for (const QString& strStoredKey : m_pSettings->allKeys()) {
            m_thisRun.insert(strStoredKey, m_pSettings->value(strStoredKey));
        }
        m_pSettings.reset();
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

void CPlaces::RemoveRecentProject(const QString& strPath)
{
    QStringList recent = RecentProjects();
    if (recent.removeAll(strPath) > 0) {
        SetValue(QLatin1String(kRecentKey), recent);
    }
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
