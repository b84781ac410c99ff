#include "app/ProgramEntry.h"

#include <QByteArray>
#include <QList>
#include <QSessionManager>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>
#include <optional>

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

QString environmentVariable(const char* name) { return qEnvironmentVariable(name); }

// Qt ends the process with an abort, in English, when its platform cannot open the display it was
// given (a server that has gone away). While the application is made, that end becomes our own line
// and status 1; what Qt said before it is held back and printed only when the start goes on.
class DisplayOpening {
public:
    DisplayOpening() { previous_ = qInstallMessageHandler(&DisplayOpening::handle); }
    ~DisplayOpening() {
        qInstallMessageHandler(previous_);
        for (const QByteArray& line : held_)
            std::fputs(line.constData(), stderr);
        held_.clear();
    }
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtFatalMsg) {
            std::fputs(unopenedDisplayText(environmentVariable).toLocal8Bit().constData(), stderr);
            std::_Exit(1);
        }
        held_.append((qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit());
    }
    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<QByteArray> held_;
};

} // namespace

int runProgram(int argc, char** argv) {
    const CommandLine commandLine = readCommandLine(argumentsOf(argc, argv));
    switch (commandLine.request) {
    case CommandLineRequest::PrintHelp:
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineRequest::PrintVersion:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineRequest::Refuse:
        std::fputs((refusedArgumentText(commandLine.refused) + u'\n' + helpText()).toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLineRequest::Run:
        break;
    }
    // Decided before Qt starts: without a display it would abort, leaving a core.
    if (const QString missing = missingDisplayText(commandLine, environmentVariable); !missing.isEmpty()) {
        std::fputs(missing.toLocal8Bit().constData(), stderr);
        return 1;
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

    std::optional<DisplayOpening> opening(std::in_place);
    TApplication app(argc, argv);
    opening.reset();
    const ProgramFolders folders = chooseProgramFolders(surroundingsOf(os, QCoreApplication::applicationDirPath()));
    prepareFolders(os, folders);
    // The pages are made when first needed: a program idling in the tray lays out no text.
    TProcessForm form(os, folders, TProcessForm::PageBuilding::WhenFirstNeeded);
    if (unguarded)
        form.showStatusMessage(QStringLiteral("无法取得单实例锁：本程序的另一个副本可能正同时运行。"));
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
