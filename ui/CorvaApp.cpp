#include "ui/CorvaApp.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "core/base/Texts.h"
#include "core/dialog/DialogTemplate.h"
#include "ui/DialogFont.h"
#include "ui/Workbench.h"

namespace corva {

namespace {

// The window speaks Simplified Chinese whatever the system's language, so Qt's own dialogs and
// buttons do too.
constexpr char kQtTranslation[] = "qtbase_zh_CN";

}  // namespace

CCorvaArguments::CCorvaArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    m_line = SplitWindowCommandLine(arguments);
    m_argv.push_back(argc > 0 ? argv[0] : nullptr);
    for (std::string& strArgument : m_line.rest) {
        m_argv.push_back(strArgument.data());
    }
    m_nArgc = static_cast<int>(m_argv.size());
    m_argv.push_back(nullptr);
}

std::optional<int> CCorvaArguments::AnswerWithoutWindow() const
{
    if (m_line.bHelp) {
        std::printf(texts::kFmtWindowHelp, "corva", CORVA_VERSION);
        return 0;
    }
    if (m_line.bVersion) {
        std::printf(texts::kFmtVersion, "corva", CORVA_VERSION);
        return 0;
    }
    return std::nullopt;
}

CCorvaApp::CCorvaApp(int& argc, char** argv, WindowOptions options)
    : QApplication(argc, argv), m_argc(argc), m_argv(argv), m_options(std::move(options))
{
    // Message boxes and file dialogs are windows of their own and do not inherit the dialog's
    // font; they show the same Chinese texts, so they get the same face.
    const DialogTemplate& dlg = CorvaDialogTemplate();
    setFont(DialogFont(dlg.pszFont, dlg.nFontPoints));

    auto* pTranslator = new QTranslator(this);
    if (pTranslator->load(QString::fromLatin1(kQtTranslation), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(pTranslator);
    }
}

bool CCorvaApp::InitInstance()
{
    CWorkbench workbench;
    // Files named on the command line: a project opens, other files fill the rows from row 1.
    std::vector<std::string> files;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Qt's text of an argument, unless Qt could not decode it (bytes that are not UTF-8 became
        // U+FFFD and do not encode back): then only the bytes the system passed name the file.
        const bool bLost = i < m_argc && arguments[i].contains(QChar::ReplacementCharacter) &&
                           QFile::encodeName(arguments[i]) != QByteArray(m_argv[i]);
        files.push_back(bLost ? std::string(m_argv[i]) : QDir::toNativeSeparators(arguments[i]).toStdString());
    }
    // Options without files are told so.
    if (!files.empty() || m_options.Any()) {
        QTimer::singleShot(0, &workbench, [this, &workbench, files] { workbench.OpenArguments(files, m_options); });
    }
    workbench.exec();
    return false;
}

}  // namespace corva
