#include <QTemporaryDir>
#include <QTest>

#include "app/TApplication.h"
#include "app/WindowTest.h"

// The window tests run inside the program's own application object, so its error handler and
// hint timing are the ones under test.
int main(int argc, char** argv) {
    // Start-with-the-system entries land in a folder of the test run, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    tarvonel::TApplication app(argc, argv);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}
