#pragma once

#include <optional>
#include <vector>

#include <QApplication>

#include "core/project/WindowOptions.h"

namespace corva {

// The window's command line with the window's own options taken out: the toolkit gets the rest,
// as it would take "--platform" for its own "-platform".
class CCorvaArguments {
public:
    CCorvaArguments(int argc, char** argv);
    // m_argv points into m_line.
    CCorvaArguments(const CCorvaArguments&) = delete;
    CCorvaArguments& operator=(const CCorvaArguments&) = delete;

    // "--help" and "--version" are printed without opening the window system, so they work on a
    // machine without a display: the exit code, or nothing when the window is to open.
    std::optional<int> AnswerWithoutWindow() const;

    int& Argc() { return m_nArgc; }
    char** Argv() { return m_argv.data(); }
    const WindowOptions& Options() const { return m_line.options; }

private:
    WindowCommandLine m_line;
    std::vector<char*> m_argv;  // the program, then m_line.rest; ends with a null pointer
    int m_nArgc = 0;
};

// The application object. Its start-up runs the window (the dialog and what sits around it)
// modally with the files named on the command line; when the window closes the application ends.
class CCorvaApp : public QApplication {
    Q_OBJECT

public:
    // options: the window's own, taken out of the command line before the toolkit saw it.
    CCorvaApp(int& argc, char** argv, WindowOptions options = {});

    // Returns false once the dialog has closed: there is nothing left to run.
    bool InitInstance();

private:
    // The command line as the system passed it, Qt's own options taken out.
    int& m_argc;
    char** m_argv;
    WindowOptions m_options;
};

}  // namespace corva
