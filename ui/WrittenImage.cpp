#include "ui/WrittenImage.h"

#include <map>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "core/base/NumberText.h"
#include "core/base/Texts.h"
#include "core/dialog/ControlIds.h"
#include "core/dialog/DialogLayoutMap.h"
#include "core/project/ManifestJson.h"
#include "core/project/ProjectFile.h"
#include "ui/CorvaDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/Places.h"
#include "ui/QtText.h"

namespace corva {

namespace {

// The names the project gives the rows whose files the window still holds; corva-cli names a
// project's rows so. A project that no longer reads leaves the full paths.
std::map<int, std::string> ProjectRowNames(const std::string& strProject, const BuildManifest& manifest)
{
    std::map<int, std::string> names;
    try {
        const ProjectFile project = LoadProjectFile(strProject);
        const BuildChoices choices = ChoicesFromProject(project);
        std::map<int, std::string> fullPaths;
        for (std::size_t i = 0; i < choices.files.size(); ++i) {
            // The row of a file depends on whether there is a fastboot, which takes a row of its
            // own.
            fullPaths[RowOfFile(i, choices.fastboot.has_value())] = choices.files[i];
        }
        if (choices.fastboot) {
            fullPaths[kFastbootRow] = *choices.fastboot;
        }
        const std::map<int, std::string> given = GivenRowNames(project);
        for (const ManifestRow& row : manifest.rows) {
            const auto itFull = fullPaths.find(row.nRow);
            const auto itGiven = given.find(row.nRow);
            // The paths must match: if the project has a.bin in row 2 but the image was built from
            // b.bin, row 2 keeps its full path.
            if (itFull != fullPaths.end() && itGiven != given.end() && itFull->second == row.strFile) {
                names[row.nRow] = itGiven->second;
            }
        }
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

}  // namespace

CWrittenImage::CWrittenImage(QWidget& window, CPlaces& places) : QObject(&window), m_window(window), m_places(places) {}

void CWrittenImage::Watch(CCorvaDlg& dlg)
{
    // Emptied first, so that nothing a former dialog left is taken as the new one's image. The
    // logic fills this member in place, so it must outlive the builds.
    m_pending = {};
    dlg.Logic().SetBuildManifest(&m_pending);
}

bool CWrittenImage::Take(const CCorvaDlg& dlg, const std::optional<std::string>& projectPath)
{
    // A manifest is only filled by a build that wrote its image, and every image has a header.
    if (m_pending.image.nLengthWithChecksum == 0) {
        return false;
    }
    Written written{dlg.GetDlgItemText(IDC_EDIT_OUTPUT_PATH), std::move(m_pending), {}};
    m_pending = {};
    // What the status line warns of, as corva-cli's build records it.
    written.manifest.warnings = MakeLayoutMapView(dlg.Logic()).notes;
    for (const Message& note : dlg.Logic().RowFileNotes()) {
        written.manifest.warnings.push_back(note);
    }
    const std::map<int, std::string> given = projectPath ? ProjectRowNames(*projectPath, written.manifest)
                                                         : std::map<int, std::string>();
    NameRowsAsGiven(written.manifest, given);
    for (const ManifestRow& row : written.manifest.rows) {
        if (!given.contains(row.nRow)) {
            written.fullPathRows.insert(row.nRow);
        }
    }
    m_written = std::move(written);
    if (m_pExport) {
        m_pExport->setEnabled(true);
    }
    return true;
}

void CWrittenImage::AddToMenu(QMenu& file)
{
    m_pExport = file.addAction(ToQt(texts::kMenuExportManifest));
    m_pExport->setEnabled(HasImage());
    connect(m_pExport, &QAction::triggered, this, [this] { Export(); });
}

QString CWrittenImage::StatusLine() const
{
    if (!m_written) {
        return {};
    }
    const ManifestImage& image = m_written->manifest.image;
    return MessageText(FormatText(texts::kFmtImageWritten, m_written->strPath.c_str(),
                                  static_cast<unsigned long long>(image.nLengthWithChecksum), image.dwCrc32,
                                  image.strSha256.c_str()));
}

bool CWrittenImage::Export()
{
    if (!m_written) {
        return false;
    }
    QFileDialog dlg(&m_window);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters({ToQt(texts::kManifestFileFilter), ToQt(texts::kAllFilesFilter)});
    dlg.setDefaultSuffix(QStringLiteral("json"));
    const QString strFolder = m_places.Folder(CPlaces::Kind::Output);
    if (!strFolder.isEmpty()) {
        dlg.setDirectory(strFolder);
    }
    // Named after the image it describes, beside it.
    const QFileInfo image(ToQt(m_written->strPath));
    dlg.selectFile(image.completeBaseName().isEmpty() ? ToQt(texts::kManifestDefaultName)
                                                      : ToQt(FormatText(texts::kFmtManifestNameOfImage,
                                                                        image.completeBaseName().toStdString().c_str())));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return false;
    }
    const QString strChosen = QDir::toNativeSeparators(dlg.selectedFiles().constFirst());
    m_places.RememberFolder(CPlaces::Kind::Output, QFileInfo(strChosen).absolutePath());
    const std::string strPath = strChosen.toStdString();
    // Rows no project names are named from the manifest's folder, as corva-cli run there names them.
    BuildManifest manifest = m_written->manifest;
    NameRowsFromFolder(manifest, QFileInfo(strChosen).absolutePath().toStdString(), m_written->fullPathRows);
    if (!WriteManifestFile(strPath, manifest)) {
        ShowPlainMessage(&m_window, m_window.windowTitle(), MessageText(FormatText(texts::kFmtManifestSaveFailed, strPath.c_str())));
        return false;
    }
    return true;
}

}  // namespace corva
