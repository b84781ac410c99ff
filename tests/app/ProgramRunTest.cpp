// The real program, copied into a folder of its own and run on the offscreen platform: one copy
// per session, and every request to end goes through the usual close.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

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

    void start(QProcess& process) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
        environment.insert("XDG_CONFIG_HOME", programDir.filePath("config"));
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

} // namespace
