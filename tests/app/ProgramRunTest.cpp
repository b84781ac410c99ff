// The real program, copied into a folder of its own and run on the offscreen platform: one copy
// per session, and every request to end goes through the usual close.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "text/Gbk.h"

namespace {

struct RunFolder {
    QTemporaryDir programDir;
    QTemporaryDir runtimeDir; // the session's private folder, where the lock lives

    RunFolder() {
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVONEL_BINARY), executable()));
        QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString executable() const { return programDir.filePath("tarvonel"); }
    QString path(const QString& name) const { return programDir.filePath(name); }
    QString log() const {
        QFile file(path("logo.txt"));
        return file.open(QIODevice::ReadOnly) ? tarvonel::text::fromGbk(file.readAll()) : QString();
    }

    // `adjust` changes the environment the program gets, when given.
    void start(QProcess& process, const std::function<void(QProcessEnvironment&)>& adjust = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
        environment.insert("XDG_CONFIG_HOME", programDir.filePath("config"));
        environment.insert("XDG_STATE_HOME", programDir.filePath("state"));
        if (adjust)
            adjust(environment);
        process.setProcessEnvironment(environment);
        process.setProgram(executable());
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Bounded wait until the running copy has written its start line and, with no tray on the
    // offscreen platform, the refresh of the window shown at start.
    bool waitForStartLine() const {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            const QString text = log();
            const qsizetype start = text.lastIndexOf(QStringLiteral(" 启动〖tarvonel〗。\r\n"));
            if (start >= 0 && text.indexOf(QStringLiteral(" 刷新进程...\r\n"), start) > start)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
};

TEST(ProgramRun, SecondCopyEndsAtOnceTouchingNothing) {
    RunFolder folder;
    QProcess first;
    folder.start(first);
    ASSERT_TRUE(folder.waitForStartLine());
    const QString logBefore = folder.log();

    QProcess second;
    folder.start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(folder.log(), logBefore);
    EXPECT_FALSE(QFile::exists(folder.path("PROC.INI")));
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
}

class EndRequest : public testing::TestWithParam<int> {};

TEST_P(EndRequest, ClosesThroughTheUsualClose) {
    RunFolder folder;
    QProcess program;
    folder.start(program);
    ASSERT_TRUE(folder.waitForStartLine());

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam()), 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(folder.log().endsWith(QStringLiteral(" 关闭〖tarvonel〗。\r\n")));
    QFile settings(folder.path("PROC.INI"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray written = settings.readAll();
    for (const char* key : {"[Process]", "[Control]", "[Logo]", "[Program]", "[StayAtTop]", "[Safe]", "Password="})
        EXPECT_TRUE(written.contains(key)) << key;

    // The lock went with the process: a new copy starts.
    QProcess next;
    folder.start(next);
    ASSERT_TRUE(folder.waitForStartLine());
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    ASSERT_TRUE(next.waitForFinished(10000));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                             case SIGTERM: return std::string("Terminate");
                             case SIGINT: return std::string("Interrupt");
                             default: return std::string("HangUp");
                             }
                         });

// The start can take a while (a long log is loaded into its page). A request to end that comes
// meanwhile is acted on once the window is there, and the log still gets its close line.
TEST(ProgramRun, AnEndRequestDuringTheStartStillWritesTheCloseLine) {
    RunFolder folder;
    QFile log(folder.path("logo.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(tarvonel::text::toGbk(QStringLiteral("---tarvonel日志文档---\r\n\r\n")));
    const QByteArray line = tarvonel::text::toGbk(QStringLiteral("2024年1月1日 10:00:00 刷新进程...\r\n"));
    const QByteArray block = line.repeated(10000);
    for (int i = 0; i < 40; ++i)
        log.write(block);
    log.close();

    QProcess program;
    folder.start(program);
    // The lock is taken after the program began to hold such requests, and before its window exists.
    const QString lockFile = folder.runtimeDir.filePath("Ravelint_process.lock");
    QDeadlineTimer deadline(15000);
    while (!QFile::exists(lockFile) && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(QFile::exists(lockFile));
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);

    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(program.exitCode(), 0);
    const QString written = folder.log();
    const qsizetype startLine = written.lastIndexOf(QStringLiteral(" 启动〖tarvonel〗。\r\n"));
    EXPECT_GE(startLine, 0);
    EXPECT_GT(written.lastIndexOf(QStringLiteral(" 关闭〖tarvonel〗。\r\n")), startLine);
    EXPECT_TRUE(written.endsWith(QStringLiteral(" 关闭〖tarvonel〗。\r\n")));
}

// Without a runtime folder the lock lives in a folder of the user's own in the temporary folder.
// When someone else made that folder first, the lock lives in the user's state folder: one copy
// runs, a second ends at once. With no place of the user's alone at all, the program runs without
// the lock rather than never, and says so.
TEST(ProgramRun, StartsWhenAnotherUserMadeTheLockFolderFirst) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make files that belong to another user";
    RunFolder folder;
    QTemporaryDir temporaryFolder;
    const QString user = QString::number(::getuid());
    const QString plantedFolder = temporaryFolder.filePath("Ravelint_process-" + user);
    ASSERT_EQ(::mkdir(QFile::encodeName(plantedFolder).constData(), 0777), 0);
    // Their lock files, open to all and held for as long as they like: in that folder, and under the
    // name a lock of this user would have had beside it.
    std::vector<std::unique_ptr<QProcess>> holders;
    for (const QString& planted :
         {plantedFolder + "/Ravelint_process.lock", temporaryFolder.filePath("Ravelint_process-" + user + ".lock")}) {
        auto holder = std::make_unique<QProcess>();
        holder->start("flock", {"--exclusive", planted, "sleep", "60"});
        ASSERT_TRUE(holder->waitForStarted(10000));
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(planted) && !deadline.hasExpired())
            QThread::msleep(10);
        ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
        holders.push_back(std::move(holder));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(plantedFolder).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(plantedFolder).constData(), 65534, 65534), 0);

    auto withoutRuntimeFolder = [&](QProcessEnvironment& environment) {
        environment.remove("XDG_RUNTIME_DIR");
        environment.insert("TMPDIR", temporaryFolder.path());
    };
    {
        QProcess program;
        folder.start(program, withoutRuntimeFolder);
        EXPECT_TRUE(folder.waitForStartLine());
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_TRUE(QFile::exists(folder.path("state/tarvonel/Ravelint_process.lock")));
        QProcess second;
        folder.start(second, withoutRuntimeFolder);
        EXPECT_TRUE(second.waitForFinished(10000)) << "a second copy runs beside the first";
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
    }
    {
        QFile stateIsAFile(folder.path("state-file"));
        ASSERT_TRUE(stateIsAFile.open(QIODevice::WriteOnly));
        auto nowhere = [&](QProcessEnvironment& environment) {
            withoutRuntimeFolder(environment);
            environment.insert("XDG_STATE_HOME", stateIsAFile.fileName());
        };
        const qsizetype startsBefore = folder.log().count(QStringLiteral(" 启动〖tarvonel〗。\r\n"));
        QProcess program;
        folder.start(program, nowhere);
        QDeadlineTimer deadline(15000);
        while (folder.log().count(QStringLiteral(" 启动〖tarvonel〗。\r\n")) == startsBefore && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_TRUE(folder.waitForStartLine());
        EXPECT_EQ(program.state(), QProcess::Running);
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000));
        const QByteArray said = program.readAllStandardError();
        EXPECT_TRUE(said.contains("lock")) << "nothing said the lock was missing: " << said.toStdString();
    }
    for (const auto& holder : holders) {
        holder->kill();
        holder->waitForFinished(10000);
    }
}


// A bound TCP port of X11's range with no listener: a connection to it is refused at once, and while
// it is held no X server can take it. Its display name, or nothing when no port was free.
class RefusingDisplay {
public:
    RefusingDisplay() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        for (int number = 100; socket_ >= 0 && number < 1000; ++number) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                name_ = QStringLiteral("127.0.0.1:%1").arg(number);
                return;
            }
        }
    }
    ~RefusingDisplay() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    RefusingDisplay(const RefusingDisplay&) = delete;
    RefusingDisplay& operator=(const RefusingDisplay&) = delete;
    QString name() const { return name_; }

private:
    int socket_;
    QString name_;
};

struct EndedRun {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

EndedRun runToTheEnd(const RunFolder& folder, const QStringList& arguments,
                     const std::function<void(QProcessEnvironment&)>& adjust) {
    QProcess program;
    program.setArguments(arguments);
    folder.start(program, adjust);
    EndedRun run;
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished(5000);
        return run;
    }
    run.exitCode = program.exitCode();
    run.exitStatus = program.exitStatus();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

void withoutAnyDisplay(QProcessEnvironment& environment) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(name);
}

// What a person typing the command meets: a mistyped option gets the usage and status 2, a start
// where no display can be had one line in both languages and status 1; neither makes a window, a
// lock or a log, and neither leaves Qt's abort and core behind.
TEST(ProgramRun, RefusesUnknownArgumentsAndAStartWithoutADisplay) {
    const RefusingDisplay refusing;
    ASSERT_FALSE(refusing.name().isEmpty());
    struct Case {
        const char* what;
        QStringList arguments;
        std::function<void(QProcessEnvironment&)> adjust;
        int exitCode;
        QString firstLine; // what the one line of standard error begins with
        QString rest;      // what follows it, when anything does
    };
    const QString usage = QStringLiteral("用法: tarvonel [选项]\nUsage: tarvonel [OPTION]\n");
    const Case cases[] = {
        {"an unknown option", {"--bogus"}, {}, 2, "tarvonel: 无法识别的参数 “--bogus” (unrecognised argument '--bogus')", usage},
        {"an argument the program takes none of", {"notes.txt"}, {}, 2, "tarvonel: 无法识别的参数 “notes.txt”", usage},
        {"Qt's option without its value", {"-platform"}, {}, 2, "tarvonel: 无法识别的参数 “-platform”", usage},
        {"no display at all", {}, withoutAnyDisplay, 1,
         "tarvonel: 没有图形显示，无法启动 (no graphical display: DISPLAY and WAYLAND_DISPLAY are not set)", {}},
        {"X11 asked for, no DISPLAY", {"-platform", "xcb"}, withoutAnyDisplay, 1,
         "tarvonel: 没有图形显示，无法启动 (no graphical display: the platform xcb needs DISPLAY)", {}},
        {"a Wayland session with no display to be found",
         {},
         [](QProcessEnvironment& environment) {
             withoutAnyDisplay(environment);
             environment.insert("XDG_SESSION_TYPE", "wayland");
         },
         1, "tarvonel: 无法打开图形显示，无法启动 (cannot open a graphical display)", {}},
        {"a display that refuses",
         {},
         [&refusing](QProcessEnvironment& environment) {
             withoutAnyDisplay(environment);
             environment.insert("DISPLAY", refusing.name());
         },
         1, "tarvonel: 无法打开图形显示，无法启动 (cannot open the graphical display " + refusing.name() + ")", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        const EndedRun run = runToTheEnd(folder, c.arguments, c.adjust);
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, QString());
        const qsizetype lineEnd = run.err.indexOf(u'\n');
        ASSERT_GT(lineEnd, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.left(lineEnd).startsWith(c.firstLine)) << run.err.toStdString();
        if (c.rest.isEmpty()) {
            EXPECT_EQ(lineEnd + 1, run.err.size()) << "one line only: " << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.mid(lineEnd + 1).contains(c.rest)) << run.err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(folder.path("logo.txt")));
        // A display that is there but refuses is found only when Qt opens it, after the lock.
        if (!c.firstLine.contains(QStringLiteral("无法打开"))) {
            EXPECT_FALSE(QFile::exists(folder.runtimeDir.filePath("Ravelint_process.lock")));
        }
    }
}

// Qt's own options still reach Qt, and the program runs with them.
TEST(ProgramRun, QtsOwnOptionsStillStartTheProgram) {
    RunFolder folder;
    QProcess program;
    program.setArguments({"-platform", "offscreen", "-style", "Fusion", "-reverse"});
    folder.start(program, withoutAnyDisplay);
    ASSERT_TRUE(folder.waitForStartLine());
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
