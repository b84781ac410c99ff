#include "app/ProgramEntry.h"

#include <QSessionManager>
#include <QSystemTrayIcon>

#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "platform/Os.h"

namespace tarvonel {

int runProgram(int argc, char** argv) {
    platform::Os& os = platform::systemOs();
    // A request to end while the program starts must not cut the start short: it is kept and
    // acted on once the window exists, through the usual close.
    try {
        os.holdTerminationRequests();
    } catch (const std::exception&) {
        // No pipe to be had: such a request ends the program at once, as it would anyway.
    }

    std::unique_ptr<platform::InstanceLock> lock;
    try {
        lock = os.acquireInstanceLock("Ravelint_process");
        if (!lock)
            return 0; // another copy runs: end at once, touching nothing
    } catch (const std::exception&) {
        // No lock can be made here (no writable folder): run unguarded rather than not at all.
    }

    TApplication app(argc, argv);
    TProcessForm form(os, QCoreApplication::applicationDirPath());
    QObject::connect(&form, &TProcessForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    // A request to end from the system, or the end of the desktop session, closes the window the
    // usual way, so the settings changed in it are kept.
    os.onTerminationRequest([&form] { form.close(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager&) { form.close(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.FormClose(); });

    // Without any notification area a hidden window could never be reached.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        form.startWithoutTray();
    return app.exec();
}

} // namespace tarvonel
