#include "app/ProgramEntry.h"

#include <QSessionManager>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include <cstdio>

#include "app/CommandLine.h"
#include "app/ProgramFolders.h"
#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "platform/Os.h"

namespace tarvonel {

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The folders of an installed copy are the user's: made on first use, private to the user.
// One that cannot be made costs its file only (the log, or the settings at close, which says so).
void prepareFolders(platform::Os& os, const ProgramFolders& folders) {
    if (folders.portable)
        return;
    for (const QString& folder : {folders.settings, folders.log}) {
        try {
            os.makeFolder(folder);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tarvonel: %s\n", error.what());
        }
    }
}

} // namespace

int runProgram(int argc, char** argv) {
    switch (readCommandLine(argumentsOf(argc, argv))) {
    case CommandLineRequest::PrintHelp:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineRequest::PrintVersion:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineRequest::Run:
        break;
    }

    platform::Os& os = platform::systemOs();
    // A request to end while the program starts must not cut the start short: it is kept and
    // acted on once the window exists, through the usual close.
    try {
        os.holdTerminationRequests();
    } catch (const std::exception&) {
        // No pipe to be had: such a request ends the program at once, as it would anyway.
    }

    std::unique_ptr<platform::InstanceLock> lock;
    bool unguarded = false;
    try {
        lock = os.acquireInstanceLock("Ravelint_process");
        if (!lock)
            return 0; // another copy runs: end at once, touching nothing
    } catch (const std::exception& error) {
        // No lock can be had safely anywhere: run unguarded rather than not at all, and say so.
        std::fprintf(stderr, "tarvonel: %s\n", error.what());
        unguarded = true;
    }

    TApplication app(argc, argv);
    const ProgramFolders folders = chooseProgramFolders(surroundingsOf(os, QCoreApplication::applicationDirPath()));
    prepareFolders(os, folders);
    TProcessForm form(os, folders);
    if (unguarded)
        form.statusBar()->showMessage(QStringLiteral("无法取得单实例锁：本程序的另一个副本可能正同时运行。"));
    QObject::connect(&form, &TProcessForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // A request to end from the system, or the end of the desktop session, closes the window the
    // usual way, so the settings changed in it are kept; nothing asks the user anything then.
    os.onTerminationRequest([&form] { form.closeOnRequest(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.closeOnRequest(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.closeOnRequest(); });

    // Without any notification area a hidden window could never be reached.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        form.startWithoutTray();
    return app.exec();
}

} // namespace tarvonel
