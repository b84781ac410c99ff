#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "app/TApplication.h"

// Window tests run inside the program's own application object, so its error handler is the
// one under test; start-with-the-system entries land in a folder of the run, never the user's.
#define TARVONEL_WINDOW_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char** argv) {                                                                                  \
        QTemporaryDir config;                                                                                          \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                                                           \
        tarvonel::TApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
