// A project and row files on corva's command line: the files load after the project's rows, and
// a name that is not UTF-8 (POSIX) reaches the rows by its bytes and shows them in the map. A
// plain main, since the test needs the application object itself.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "core/dialog/DialogLayoutMap.h"
#include "ui/CorvaApp.h"
#include "ui/LayoutMapStrip.h"
#include "ui/Workbench.h"

namespace {

bool WriteBytes(const std::string& strPath, const QByteArray& bytes)
{
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    const bool bWritten = pFile && std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), pFile) ==
                                       static_cast<std::size_t>(bytes.size());
    return pFile && std::fclose(pFile) == 0 && bWritten;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("CORVA_SETTINGS", dir.filePath(QStringLiteral("settings.ini")).toUtf8());
    const std::string strFolder = QFile::encodeName(dir.path()).toStdString();
    // Windows file names are UTF-16: there every name is text.
    const bool bForeignName = QSysInfo::productType() != QLatin1String("windows");
    std::vector<std::string> names = {"a.bin", "c.bin"};
    if (bForeignName) {
        names.push_back("caf\xe9.bin");
    }
    for (const std::string& strName : names) {
        if (!WriteBytes(strFolder + "/" + strName, QByteArray(0x40, '\x5A'))) {
            std::fprintf(stderr, "FAIL: cannot write %s\n", strName.c_str());
            return 1;
        }
    }
    if (!WriteBytes(strFolder + "/p.json", R"({"rows": [{"file": "a.bin"}]})")) {
        std::fputs("FAIL: cannot write the project\n", stderr);
        return 1;
    }
    std::vector<std::string> arguments = {argc > 0 ? argv[0] : "test", strFolder + "/p.json", strFolder + "/c.bin"};
    if (bForeignName) {
        arguments.push_back(strFolder + "/caf\xe9.bin");
    }
    std::vector<char*> args;
    for (std::string& strArgument : arguments) {
        args.push_back(strArgument.data());
    }
    int nArgs = static_cast<int>(args.size());
    args.push_back(nullptr);

    corva::CCorvaApp app(nArgs, args.data());
    std::vector<std::string> shown;
    QTimer::singleShot(500, &app, [&shown] {
        if (auto* pWorkbench = qobject_cast<corva::CWorkbench*>(QApplication::activeModalWidget())) {
            for (const corva::MapBlock& block : pWorkbench->MapStrip().View().blocks) {
                if (block.kind == corva::MapBlockKind::Row) {
                    shown.push_back(block.strName);
                }
            }
            // Past the unsaved-changes question: the rows were never saved.
            pWorkbench->done(0);
        }
    });
    QTimer::singleShot(10000, &app, [] {
        std::fputs("FAIL: the window did not close\n", stderr);
        std::exit(1);
    });
    app.InitInstance();
    std::vector<std::string> expected = {"a.bin", "c.bin"};
    if (bForeignName) {
        expected.push_back("caf\\xe9.bin");
    }
    if (shown != expected) {
        std::string strShown;
        for (const std::string& strName : shown) {
            strShown += " \"" + strName + "\"";
        }
        std::fprintf(stderr, "FAIL: the map shows%s\n", strShown.c_str());
        return 1;
    }
    std::puts("PASS: the files followed the project's rows, each shown by its name");
    std::fflush(stdout);
    // QTemporaryDir cannot name a file whose name is not text.
    if (bForeignName) {
        std::remove((strFolder + "/caf\xe9.bin").c_str());
    }
    return 0;
}
