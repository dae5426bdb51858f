#pragma once

#include <QApplication>

#include "core/project/WindowOptions.h"

namespace corva {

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
