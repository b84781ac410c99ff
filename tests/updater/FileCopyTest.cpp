#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include "platform/Os.h"
#include "updater/BackgroundCopier.h"
#include "updater/UpdaterFiles.h"

// Declared in the global namespace because gtest looks for PrintTo in the namespace of the
// argument's type.
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << list.join(", ").toStdString();
}

namespace tarvonel::platform {
namespace {

using namespace updater_test;

// Keeps the set-id and sticky bits along with the permissions. The struct starts zeroed and the
// result of stat is not looked at, so a file that cannot be examined gives mode 0 and fails the
// comparison.
mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class FileCopy : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value;
    // after a failed write the test goes on with the path.
    QString make(const QString& name, const QByteArray& bytes) const {
        EXPECT_TRUE(writeFile(path(name), bytes));
        return path(name);
    }

    QTemporaryDir folder;
    Os& os = systemOs();
};

TEST_F(FileCopy, TargetGetsTheBytesModeAndTimesOfTheSource) {
    // The bytes step by 7 modulo 256 (i = 37 gives 259, stored as 3) and run through all 256
    // values before repeating, so NUL bytes and blocks out of place are covered too.
    QByteArray content;
    for (int i = 0; i < 300000; ++i)
        content.append(char(i * 7));
    const QString source = make("新版.exe", content);
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0751), 0);
    // Access time first, modification time second. They differ in seconds and in nanoseconds, so a
    // swap or a lost fraction is noticed.
    const timespec times[2] = {{1700000000, 123456789}, {1710000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
    const QString target = make("旧版.exe", "an older, shorter file");

    os.copyFileReplacing(source, target);

    struct stat copied {}; // before reading it, which moves its access time
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &copied), 0);
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(modeOf(target), 0751u);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1710000000);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(copied.st_atim.tv_sec, 1700000000);
    EXPECT_EQ(copied.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(entries(folder.path()), (QStringList{"新版.exe", "旧版.exe"}));

    // A new target is made too, and set-id bits never travel with the copy.
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 04755), 0);
    os.copyFileReplacing(source, path("new"));
    EXPECT_EQ(readFile(path("new")), content);
    EXPECT_EQ(modeOf(path("new")), 0755u);
}

TEST_F(FileCopy, ReplacedFileKeepsItsOwnerWhereThatCanBeGiven) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const QString target = make("target", "old");
    // Numeric ids need no account of that number. They differ from each other and from root's 0,
    // which a file newly made by this process would carry.
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 12345, 23456), 0);
    os.copyFileReplacing(make("source", "new"), target);
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &copied), 0);
    EXPECT_EQ(copied.st_uid, 12345u);
    EXPECT_EQ(copied.st_gid, 23456u);
}

TEST_F(FileCopy, ModificationTimeIsTheFilesToTheMillisecond) {
    const QString file = make("f", "x");
    ASSERT_TRUE(setModifiedAt(file, 1710000000, 987654321));
    // The fraction is cut, not rounded: 987654321 ns is 987.65 ms and must come back as 987, where
    // rounding would give 988.
    EXPECT_EQ(os.modificationTime(file), QDateTime::fromMSecsSinceEpoch(1710000000987LL, Qt::UTC));
    EXPECT_EQ(os.modificationTime(path("missing")), std::nullopt);
}

// Writing into a running program fails with ETXTBSY; renaming a new file over it does not.
TEST_F(FileCopy, RunningProgramIsReplaced) {
    const QString program = path("running");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), program));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    QProcess running;
    running.start(program, {});
    // The sleeper's "ready" shows that the program itself is running, so its file is in use when
    // the open below is tried.
    ASSERT_TRUE(running.waitForStarted(10000) && running.waitForReadyRead(10000));
    // Cleared first, so an ETXTBSY left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(::open(QFile::encodeName(program).constData(), O_WRONLY), -1);
    EXPECT_EQ(errno, ETXTBSY);

    const QString source = make("update", "#!/bin/sh\necho updated\n");
    os.copyFileReplacing(source, program);
    EXPECT_EQ(readFile(program), "#!/bin/sh\necho updated\n");
    // The process holds on to the old file, which lives on without a name after the rename, so it
    // must still be running.
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished(10000);
}

TEST_F(FileCopy, LinkedTargetKeepsItsLinkAndTheFileBehindIsReplaced) {
    const QString real = make("real", "old");
    ASSERT_TRUE(QFile::link(real, path("link")));
    os.copyFileReplacing(make("source", "new"), path("link"));
    // A rename onto the link's own name would leave a regular file there, and symLinkTarget would
    // then be empty.
    EXPECT_EQ(QFileInfo(path("link")).symLinkTarget(), real);
    EXPECT_EQ(readFile(real), "new");
}

// Each failure throws and leaves the old target as it was, with no temporary file beside it.
// All of these fail for root too.
TEST_F(FileCopy, RefusedCopiesLeaveEverythingAsItWas) {
    const QString source = make("source", "new content");
    const QString target = make("target", "old content");
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    // Listed only once the folder and the pipe exist, so any later difference comes from a copy.
    const QStringList before = entries(folder.path());
    const struct {
        const char* what;
        QString source;
        QString target;
    } cases[] = {
        {"missing source", path("missing"), target},
        {"folder as source", path("folder"), target},
        {"pipe as source (must not wait for a writer)", path("pipe"), target},
        {"folder as target", source, path("folder")},
        {"target under a regular file", source, target + "/inside"},
        {"target in a missing folder", source, path("no/such/file")},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(os.copyFileReplacing(c.source, c.target), OsError) << c.what;
        EXPECT_EQ(readFile(target), "old content") << c.what;
        EXPECT_EQ(entries(folder.path()), before) << c.what;
        // With the folder as target, a temporary file might end up inside it, where the outer
        // listing would not show it.
        EXPECT_EQ(entries(path("folder")), QStringList()) << c.what;
    }
}

// A copy asked to stop fails as cancelled and leaves the old target, with no temporary file.
TEST_F(FileCopy, CancelledCopyLeavesEverythingAsItWas) {
    const QString source = make("source", QByteArray(20 << 20, 's')); // more than one chunk
    const QString target = make("target", "old content");
    const QStringList before = entries(folder.path());
    // Set before the copy starts, so no second thread and no timing is involved.
    const std::atomic<bool> cancel{true};
    // Stays 0 when nothing is thrown, so the one comparison below also catches a copy that
    // succeeded.
    int code = 0;
    try {
        os.copyFileReplacing(source, target, &cancel);
    } catch (const OsError& error) {
        code = error.code();
    }
    EXPECT_EQ(code, ECANCELED);
    EXPECT_EQ(readFile(target), "old content");
    EXPECT_EQ(entries(folder.path()), before);

    // A flag that stays false must not stop anything: the same source now arrives whole.
    const std::atomic<bool> goOn{false};
    os.copyFileReplacing(source, target, &goOn);
    EXPECT_EQ(readFile(target), readFile(source));
}

// Runs `body` in a child process and gives its exit code; 77 means "cannot be tried here".
template <typename Body> int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The copy fails part-way, after the temporary file has taken part of the bytes.
TEST_F(FileCopy, CopyStoppedByTheFileSizeLimitLeavesTheTargetByteIdentical) {
    const QString source = make("source", QByteArray(1 << 20, 's'));
    const QByteArray old(10000, 'o');
    const QString target = make("target", old);
    const QStringList before = entries(folder.path());

    const int result = inChild([&] {
        // 64 KiB against a source of 1 MiB, so only a sixteenth can be written. The limit is set
        // in the child so that the test process keeps its own.
        FileSizeLimit limit(64 * 1024);
        try {
            os.copyFileReplacing(source, target);
        } catch (const OsError& error) {
            return error.code() == EFBIG ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0) << "1: the copy did not fail, 2: it failed for another reason";
    EXPECT_EQ(readFile(target), old);
    EXPECT_EQ(entries(folder.path()), before);
}

// The request is seen before each chunk is written: with room for less than one chunk, a copy
// asked to stop ends as cancelled, where one that wrote first would end with EFBIG.
TEST_F(FileCopy, CancelIsCheckedBeforeEachChunk) {
    const QString source = make("source", QByteArray(20 << 20, 's'));
    const QString target = make("target", "old content");
    const QStringList before = entries(folder.path());

    const int result = inChild([&] {
        FileSizeLimit limit(64 * 1024); // less than a chunk of the kernel copy and of a read
        const std::atomic<bool> cancel{true};
        try {
            os.copyFileReplacing(source, target, &cancel);
        } catch (const OsError& error) {
            return error.code() == ECANCELED ? 0 : error.code() == EFBIG ? 2 : 3;
        }
        return 1;
    });
    EXPECT_EQ(result, 0) << "1: the copy did not stop, 2: it wrote before it looked, 3: another error";
    EXPECT_EQ(readFile(target), "old content");
    EXPECT_EQ(entries(folder.path()), before);
}

// A copy that would run for a long while (a sparse source of 64 GB) stops once asked: the copier
// gives Cancelled and leaves the old target. The size limit of the child ends a copy that did not
// stop with EFBIG after 2 GB, so a fault is seen as Failed instead of filling the disk.
TEST_F(FileCopy, BackgroundCopyRunsUntilCancelled) {
    const QString source = path("huge");
    {
        QFile huge(source);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(64) << 30));
    }
    const QString target = make("target", "old content");
    const QStringList before = entries(folder.path());

    const int result = inChild([&] {
        FileSizeLimit limit(rlim_t(2) << 30);
        BackgroundCopier copier(os);
        copier.start(source, target);
        if (!copier.busy())
            return 4;
        const std::optional<CopyOutcome> outcome = copier.cancelAndWait(std::chrono::seconds(60));
        if (!outcome)
            return 1;
        if (copier.busy())
            return 5;
        return *outcome == CopyOutcome::Cancelled ? 0 : *outcome == CopyOutcome::Failed ? 2 : 3;
    });
    EXPECT_EQ(result, 0) << "1: no end in time, 2: ran on to the size limit, 3: another outcome, 4: never busy, "
                            "5: still busy";
    EXPECT_EQ(readFile(target), "old content");
    EXPECT_EQ(entries(folder.path()), before);
}

// A real full disk: a tiny file system of its own, mounted in a private mount namespace of a
// child, so nothing of it outlives the child.
TEST_F(FileCopy, CopyOntoAFullDiskLeavesTheTargetByteIdentical) {
    const QString source = make("source", QByteArray(1 << 20, 's'));
    ASSERT_TRUE(QDir(folder.path()).mkdir("small"));
    const QByteArray small = QFile::encodeName(path("small"));

    const int result = inChild([&]() -> int {
        // Root may make a mount namespace directly. Anyone else first needs a user namespace,
        // which brings the right to mount inside it, where the system permits that.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return 77;
        // Has to come before the mount below: where mounts are shared, the small disk would
        // otherwise spread to the namespace the tests run in.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 77;
        // With 4 KiB pages, the old target's 20000 bytes take five of sixteen. The 45056 bytes
        // left hold the start of the 1 MiB source but not all of it.
        if (::mount("tarvonel-test", small.constData(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        const QString target = path("small/target");
        const QByteArray old(20000, 'o');
        // Written after the mount, which covers whatever the folder held before.
        if (!writeFile(target, old))
            return 3;
        const QStringList before = entries(path("small"));
        int code = 0;
        try {
            systemOs().copyFileReplacing(source, target);
            return 1;
        } catch (const OsError& error) {
            code = error.code();
        }
        if (code != ENOSPC)
            return 2;
        if (readFile(target) != old)
            return 4;
        return entries(path("small")) == before ? 0 : 5;
    });
    if (result == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0) << "1: no failure, 2: another error, 3: no setup, 4: target changed, 5: file left";
}

} // namespace
} // namespace tarvonel::platform
