// Starting programs through the seam: real copies of the sleeper, looked at through /proc.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "platform/Os.h"

namespace tarvonel::platform {
namespace {

using namespace std::chrono_literals;

// A bound for the system to get round to it on a loaded machine, not a measurement.
constexpr auto kLimit = 30s;

// An empty result can mean an unreadable file, a process that is gone or a file with no content,
// so callers read it as "nothing there yet".
QByteArray readProcFile(pid_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

// The target comes back as an absolute path, or empty when the link cannot be read, which then
// matches none of the paths the tests expect.
QString procLink(pid_t pid, const char* name) {
    return QFileInfo(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name))).symLinkTarget();
}

// A signal set of /proc/PID/status ("SigBlk", "SigIgn").
std::uint64_t signalMask(pid_t pid, const char* field) {
    // The set is printed in hexadecimal after the field name: "SigBlk:" followed by
    // 0000000000004000 gives 0x4000, the bit of SIGTERM. Matching the colon too keeps a longer
    // field name from being taken for this one.
    for (const QByteArray& line : readProcFile(pid, "status").split('\n'))
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(line.indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
    // With every bit set, a missing field or an unreadable file fails the checks that a bit is
    // clear, instead of passing them unnoticed.
    return ~std::uint64_t(0);
}
// Signals count from 1 and bits from 0: SIGHUP (1) is 0x1, SIGTERM (15) is 0x4000.
std::uint64_t signalBit(int signalNumber) { return std::uint64_t(1) << (signalNumber - 1); }

// A zombie keeps its /proc entry until it is reaped, so false means more than that the program has
// ended.
bool procEntryExists(pid_t pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

// Each test runs copies of the sleeper from a folder of its own, so the path of the executable is
// enough to find the process. The start reports no process ID; waitForProcessOf() finds it and
// notes it for TearDown().
class ProgramStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        // Every program a test started ends here, and must not stay behind as a zombie.
        for (pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            // Nothing in this fixture waits for the child itself, so the entry goes away only once
            // the process has been reaped elsewhere.
            EXPECT_TRUE(gone(pid)) << "process " << pid << " was never reaped";
        }
    }

    // /proc shows paths with symbolic links resolved. Were the temporary folder reached through a
    // link, the uncanonical path would never equal an exeFile or a cwd target.
    QString folder() const { return QFileInfo(dir_.path()).canonicalFilePath(); }
    // QFile::copy() does not overwrite, so a name can be used once per test.
    QString sleeperNamed(const QString& name) const {
        const QString copy = folder() + '/' + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), copy));
        return copy;
    }
    QString fileNamed(const QString& name, const QByteArray& bytes, QFile::Permissions permissions) const {
        const QString path = folder() + '/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before anyone tries to run it: Linux refuses to execute a file that is still open
        // for writing, and that would hide the failure the test is after.
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }

    // The process running `path`, once its start has finished.
    std::optional<pid_t> waitForProcessOf(const QString& path) {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const ProcessEntry& entry : os_.walkProcesses()) {
                // The kernel names the process before it lays out the argument list: wait for both.
                const QByteArray name = QFile::encodeName(QFileInfo(path).fileName()).left(15) + '\n';
                const auto id = static_cast<pid_t>(entry.processId);
                if (entry.exeFile == path && readProcFile(id, "comm") == name && !readProcFile(id, "cmdline").isEmpty()) {
                    // Noted before the test sees the ID, so TearDown() ends the process even when
                    // a later assertion leaves the test early.
                    started_.push_back(static_cast<pid_t>(entry.processId));
                    return static_cast<pid_t>(entry.processId);
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
    static bool gone(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (procEntryExists(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        // Looked at once more, so an entry that vanished during the last sleep still counts as
        // gone.
        return !procEntryExists(pid);
    }

    Os& os_ = systemOs();

private:
    // Removed with the fixture, after TearDown() has ended the noted programs that run from it.
    QTemporaryDir dir_;
    std::vector<pid_t> started_;
};

TEST_F(ProgramStart, ArgumentsArriveWordForWordWithoutAShell) {
    const QString program = sleeperNamed(QStringLiteral("看门 程序"));
    const QString marker = folder() + "/marker";
    // Everything a shell would act on stays a plain word of the argument list.
    const QStringList arguments{"two words", "; touch " + marker, "$(touch " + marker + ")", "`id`", "*", "",
                                QString(300, QLatin1Char('x'))};
    ASSERT_EQ(os_.startDetached(program, arguments, {}), Os::StartResult::Started);
    const std::optional<pid_t> pid = waitForProcessOf(program);
    ASSERT_TRUE(pid);

    // cmdline holds the program path and then each argument, each closed by a zero byte. The empty
    // argument therefore shows up as a lone zero byte and cannot get lost unnoticed.
    QByteArray expected = QFile::encodeName(program) + '\0';
    for (const QString& argument : arguments)
        expected += argument.toUtf8() + '\0';
    EXPECT_EQ(readProcFile(*pid, "cmdline"), expected);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(ProgramStart, RunsDetachedInItsOwnSessionWithStreamsOnDevNull) {
    const QString program = sleeperNamed("detached");
    const QString workFolder = folder() + "/work here";
    ASSERT_TRUE(QDir().mkpath(workFolder));
    // What the starter has about it: a file left open across an exec, SIGTERM blocked, SIGHUP ignored.
    const int openFile = ::open("/dev/null", O_RDONLY);
    sigset_t term;
    sigset_t previousMask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &term, &previousMask);
    // Ignored signals and the blocked mask survive an exec, while handlers are reset to the
    // default. Only SIG_IGN can show whether the start clears what it would hand on.
    struct sigaction ignore {};
    struct sigaction previousHangUp {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &previousHangUp);
    // The result is checked only after the signal state is restored, since a failing ASSERT
    // returns at once and would leave SIGTERM blocked for the tests that follow.
    const Os::StartResult result = os_.startDetached(program, {}, workFolder);
    ::sigaction(SIGHUP, &previousHangUp, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::close(openFile);
    ASSERT_EQ(result, Os::StartResult::Started);
    const std::optional<pid_t> pid = waitForProcessOf(program);
    ASSERT_TRUE(pid);

    // The leader of a session has its own process ID as the session ID.
    EXPECT_EQ(::getsid(*pid), *pid);
    EXPECT_NE(::getsid(*pid), ::getsid(0));
    EXPECT_EQ(procLink(*pid, "cwd"), workFolder);
    for (const char* stream : {"fd/0", "fd/1", "fd/2"})
        EXPECT_EQ(procLink(*pid, stream), "/dev/null") << stream;
    // None of our own files goes with it.
    EXPECT_EQ(QDir(QStringLiteral("/proc/%1/fd").arg(*pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
              3);
    // Nothing of our signal state either: SIGTERM is not blocked, SIGHUP not ignored.
    EXPECT_EQ(signalMask(*pid, "SigBlk") & signalBit(SIGTERM), 0u);
    EXPECT_EQ(signalMask(*pid, "SigIgn") & signalBit(SIGHUP), 0u);
}

TEST_F(ProgramStart, AnEndedProgramLeavesNoZombie) {
    const QString program = sleeperNamed("short-lived");
    ASSERT_EQ(os_.startDetached(program, {}, {}), Os::StartResult::Started);
    const std::optional<pid_t> pid = waitForProcessOf(program);
    ASSERT_TRUE(pid);
    ::kill(*pid, SIGTERM);
    // SIGTERM ends the sleeper, but only reaping removes its entry, so a zombie would run this
    // into the time limit.
    EXPECT_TRUE(gone(*pid));
}

TEST_F(ProgramStart, FailuresAreTold) {
    const QString plain = fileNamed("plain.txt", "text", QFile::ReadOwner | QFile::WriteOwner);
    const QString marker = folder() + "/marker";
    // No "#!" line: the system will not run it, and no shell is asked to.
    const QString noFormat = fileNamed("no-format", "touch " + QFile::encodeName(marker) + "\n",
                                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // This one can be run, so in the last case only the missing work folder can be the cause of
    // NotFound.
    const QString program = sleeperNamed("program");
    const struct {
        QString program;
        QString folder;
        Os::StartResult result;
    } cases[] = {
        {folder() + "/missing", {}, Os::StartResult::NotFound},
        {folder() + "/missing/inside", {}, Os::StartResult::NotFound},
        {QString(), {}, Os::StartResult::NotFound},
        {plain, {}, Os::StartResult::AccessDenied},
        {folder(), {}, Os::StartResult::AccessDenied},
        {noFormat, {}, Os::StartResult::Failed},
        {program, folder() + "/no such folder", Os::StartResult::NotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os_.startDetached(c.program, {}, c.folder), c.result) << c.program.toStdString();
    // execvp() and its relatives hand a file of unknown format to /bin/sh; the marker would show
    // that this had happened.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// Folders usually carry the execute permission as well, so the permission alone does not decide.
TEST_F(ProgramStart, OnlyARegularFileWeMayRunIsExecutable) {
    const QString program = sleeperNamed("runnable");
    const QString plain = fileNamed("plain.txt", "text", QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(os_.isExecutableFile(program));
    EXPECT_FALSE(os_.isExecutableFile(plain));
    EXPECT_FALSE(os_.isExecutableFile(folder()));
    EXPECT_FALSE(os_.isExecutableFile(folder() + "/missing"));
    EXPECT_FALSE(os_.isExecutableFile(QString()));
}

} // namespace
} // namespace tarvonel::platform
