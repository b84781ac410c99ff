// The real program, copied into a folder of its own and run on the offscreen platform: one copy
// per session, and every request to end goes through the usual close.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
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

} // namespace
