#pragma once

#include <QApplication>

namespace corva {

// The application object. Its start-up runs the one dialog modally; when the dialog closes the
// application ends and nothing is kept.
class CCorvaApp : public QApplication {
    Q_OBJECT

public:
    CCorvaApp(int& argc, char** argv);

    // Returns false once the dialog has closed: there is nothing left to run.
    bool InitInstance();
};

}  // namespace corva
