/*
 * Takes the instance lock through systemOs().acquireInstanceLock and checks from outside who can
 * hold it, where its file lies and which folders are refused. Whether the lock is free is asked of
 * real child processes, made by fork or posix_spawnp, whose exit codes or pipes carry the answer
 * back. The fixtures point environment variables at fresh temporary folders before a test body
 * runs; children inherit that environment, so parent and child look in the same place. A lock
 * lasts as long as the returned object, hence the lock.reset() calls before a test expects it to
 * be free.
 */
#include "platform/Os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/ScopedEnv.h"

// POSIX leaves this declaration to the program. run() passes it on, so a spawned program gets the
// environment as it is at that moment.
extern char** environ;

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {

const QString kName = QStringLiteral("Ravelint_process");


// Hidden and System make dot files and broken links show up too, so a stray entry cannot go
// unnoticed. A missing folder also gives an empty list, so an empty result alone does not prove
// that the folder exists.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Waits for the child to end and reaps it, so it works once for each child. A child killed by a
// signal gives -1, like a failed wait; real exit codes run from 0 to 255 and cannot be mistaken
// for it.
int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when a separate process of this user could take the lock now.
bool anotherProcessCanAcquire(const QString& name) {
    // The child must not return into the test code: it would carry on with the tests and remove
    // folders the parent still uses. _exit ends it on the spot, without destructors or exit
    // handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        // 0 means the lock was taken, 1 that it was busy, 2 that the call threw. As 2 is neither
        // answer, an exception fails the check below instead of passing for a busy lock.
        int code = 2;
        try {
            // The returned lock is a temporary that dies with this statement, so the probe does
            // not keep the lock from the caller's next step.
            code = systemOs().acquireInstanceLock(name) ? 0 : 1;
        } catch (...) {
        }
        ::_exit(code);
    }
    const int code = exitCodeOf(child);
    EXPECT_TRUE(code == 0 || code == 1) << "child failed with " << code;
    return code == 0;
}

// A child process that holds the lock until it is told to end.
class LockHolder {
public:
    // Returns only after the child has answered, so holds() is settled without any sleep. One byte
    // comes back through fromChild; nothing is ever sent through toChild, whose closing is the
    // signal to end.
    explicit LockHolder(const QString& name) {
        int toChild[2];
        int fromChild[2];
        EXPECT_EQ(::pipe(toChild), 0);
        EXPECT_EQ(::pipe(fromChild), 0);
        pid_ = ::fork();
        // The child has to close its own copy of toChild's write end. While that was open, its
        // read below would never reach end of file and end() would wait forever.
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            // Declared outside the try block so that the lock is still held during the read below.
            std::unique_ptr<InstanceLock> lock;
            try {
                lock = systemOs().acquireInstanceLock(name);
            } catch (...) {
            }
            const char answer = lock ? 'y' : 'n';
            [[maybe_unused]] ssize_t written = ::write(fromChild[1], &answer, 1);
            char ignored;
            // _exit follows without destroying `lock`, so it is the end of the process that frees
            // it, not the destructor.
            [[maybe_unused]] ssize_t read = ::read(toChild[0], &ignored, 1); // returns at end of file
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        endPipe_ = toChild[1];
        // Starts as 'n' so that a child that dies before answering counts as not holding. The read
        // then returns 0 instead of hanging, because the parent has closed its own copy of the
        // write end.
        char answer = 'n';
        EXPECT_EQ(::read(fromChild[0], &answer, 1), 1);
        ::close(fromChild[0]);
        holds_ = answer == 'y';
    }
    ~LockHolder() { end(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return holds_; }
    // The -1 makes a second call do nothing, so the destructor may follow an explicit end(). The
    // child has been reaped on return, so its descriptors are closed by then.
    void end() {
        if (endPipe_ < 0)
            return;
        ::close(endPipe_);
        endPipe_ = -1;
        EXPECT_EQ(exitCodeOf(pid_), 0);
    }

private:
    pid_t pid_ = -1;
    int endPipe_ = -1;
    bool holds_ = false;
};

// Runs a program without a shell and returns its exit code.
int run(std::vector<QByteArray> arguments, posix_spawn_file_actions_t* actions = nullptr, pid_t* started = nullptr) {
    // The pointers lead into `arguments`, which is taken by value and so outlives the spawn. The
    // list must end with a null pointer.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // A program that cannot be started gives -1 here or, where the failure shows only in the
    // child, exit code 127. Neither equals the 0 or 1 the tests look for.
    if (::posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        return -1;
    // With `started` the 0 means only that the program was launched, and the caller takes over the
    // duty to wait for the pid.
    if (started) {
        *started = pid;
        return 0;
    }
    return exitCodeOf(pid);
}

class InstanceLockTest : public ::testing::Test {
protected:
    // Members are built from top to bottom, so the folder must stand before the variable that
    // takes its path.
    QTemporaryDir runtimeDir;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit()};
    Os& os = systemOs();
};

TEST_F(InstanceLockTest, OnlyOneHolderAtATime) {
    auto lock = os.acquireInstanceLock(kName);
    ASSERT_TRUE(lock);
    // flock belongs to the open file description, so a second open in this process conflicts too.
    EXPECT_FALSE(os.acquireInstanceLock(kName));
    EXPECT_FALSE(anotherProcessCanAcquire(kName));
    EXPECT_TRUE(os.acquireInstanceLock(QStringLiteral("other_program"))) << "names are independent";

    lock.reset();
    EXPECT_TRUE(anotherProcessCanAcquire(kName));
    EXPECT_TRUE(os.acquireInstanceLock(kName));
}

TEST_F(InstanceLockTest, FreedWhenTheHoldingProcessEnds) {
    LockHolder holder(kName);
    ASSERT_TRUE(holder.holds());
    EXPECT_FALSE(os.acquireInstanceLock(kName));

    holder.end();
    EXPECT_TRUE(os.acquireInstanceLock(kName));
}

TEST_F(InstanceLockTest, LivesInTheRuntimeFolderAndIsSeenByOtherPrograms) {
    const QString lockFile = runtimeDir.filePath(kName + ".lock");
    auto lock = os.acquireInstanceLock(kName);
    ASSERT_TRUE(lock);
    EXPECT_EQ(entries(runtimeDir.path()), QStringList{kName + ".lock"});

    // flock(1) tries the same file from a separate program; it exits with 1 when the lock is taken.
    EXPECT_EQ(run({"flock", "--nonblock", QFile::encodeName(lockFile), "true"}), 1);
    lock.reset();
    // With the lock free, flock runs `true` and hands on its exit code, so 0 also shows that the
    // tool was found and worked.
    EXPECT_EQ(run({"flock", "--nonblock", QFile::encodeName(lockFile), "true"}), 0);
}

TEST_F(InstanceLockTest, WithoutAUsableRuntimeFolderUsesTheTemporaryFolderWithTheUserId) {
    QTemporaryDir temporaryFolder;
    ScopedEnv tmp("TMPDIR", temporaryFolder.path().toLocal8Bit());
    // The relative value names an existing folder from where the program happens to run.
    struct WorkingFolder {
        // Read before setCurrent below. The destructor goes back even when an ASSERT leaves the
        // test early; otherwise later tests would run from a folder that is removed with the
        // fixture.
        QString saved = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(saved); }
    } restoreWorkingFolder;
    ASSERT_TRUE(QDir::setCurrent(runtimeDir.path()));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("relative-runtime")));
    // For user id 1000 this is Ravelint_process-1000.
    const QString expectedName = kName + "-" + QString::number(::getuid());
    const struct {
        const char* what;
        std::optional<QByteArray> value;
    } cases[] = {
        {"unset", std::nullopt},
        {"empty", QByteArray()},
        {"missing folder", (runtimeDir.path() + "/missing").toLocal8Bit()},
        {"relative path", QByteArray("relative-runtime")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv runtimeValue("XDG_RUNTIME_DIR", c.value);
        auto lock = os.acquireInstanceLock(kName);
        ASSERT_TRUE(lock);
        // From the second case on, the folder is left over from the case before, so a single entry
        // also shows that it is reused.
        EXPECT_EQ(entries(temporaryFolder.path()), QStringList{expectedName});
        EXPECT_EQ(entries(temporaryFolder.filePath(expectedName)), QStringList{kName + ".lock"});
        EXPECT_FALSE(anotherProcessCanAcquire(kName));
    }
    EXPECT_TRUE(entries(runtimeDir.filePath(QStringLiteral("relative-runtime"))).isEmpty());
    // The relative folder is still there, without which the empty list above would prove nothing,
    // and the "missing" one was not created.
    EXPECT_EQ(entries(runtimeDir.path()), QStringList{"relative-runtime"});
}

// Without a runtime folder: the lock's folder in the temporary folder, and what may stand there first.
class TemporaryFallback : public ::testing::Test {
protected:
    QTemporaryDir temporaryFolder;
    QTemporaryDir stateHome;
    ScopedEnv tmp{"TMPDIR", temporaryFolder.path().toLocal8Bit()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", std::nullopt};
    ScopedEnv state{"XDG_STATE_HOME", stateHome.path().toLocal8Bit()};
    // Worked out without taking a lock, so that a test can put something at this path first. It
    // needs temporaryFolder, declared above it.
    const QString folder = temporaryFolder.filePath(kName + "-" + QString::number(::getuid()));
    const QByteArray nativeFolder = QFile::encodeName(folder);
};

TEST_F(TemporaryFallback, IsAFolderOfTheUsersOwnThatNobodyElseMayEnter) {
    auto lock = systemOs().acquireInstanceLock(kName);
    ASSERT_TRUE(lock);
    struct stat info {};
    // lstat does not follow links, so a link to a suitable folder would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(nativeFolder.constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::getuid());
    // The mask drops the file type but keeps the set-id and sticky bits, so those have to be clear
    // as well.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(entries(folder), QStringList{kName + ".lock"});

    // The folder stays for the next start, which finds it as it left it.
    lock.reset();
    EXPECT_TRUE(systemOs().acquireInstanceLock(kName));
}

// A folder of that name that is not this user's alone (another user may make it first): it is never
// used, nothing is created in it or where it leads, and the lock moves to the program's folder
// under the user's state folder, where every copy of the program finds it.
struct PlantedFolder {
    // Also serves as the last part of the test's name, where GoogleTest takes only letters, digits
    // and underscores.
    const char* what;
    bool needsRoot;
    // Puts the thing at `path`; `elsewhere` is an empty folder of ours it may use.
    void (*plant)(const QByteArray& path, const QByteArray& elsewhere);
};

void PrintTo(const PlantedFolder& planted, std::ostream* out) {
    *out << planted.what;
}

class NotTheUsersAlone : public TemporaryFallback, public ::testing::WithParamInterface<PlantedFolder> {
protected:
    // Runs once all members are built, so the path and `elsewhere` are ready. After a skip or a
    // fatal failure in `plant`, GoogleTest leaves out the test body.
    void SetUp() override {
        if (GetParam().needsRoot && ::geteuid() != 0)
            GTEST_SKIP() << "only root can make a folder that belongs to another user";
        GetParam().plant(nativeFolder, QFile::encodeName(elsewhere.path()));
    }
    void expectPlantedUntouched() {
        EXPECT_TRUE(entries(elsewhere.path()).isEmpty());
        // isDir follows links, so a link to a folder needs the second check. What the link leads
        // to is `elsewhere`, already looked at above.
        if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
            EXPECT_TRUE(entries(folder).isEmpty());
        }
    }
    QTemporaryDir elsewhere;
};

TEST_P(NotTheUsersAlone, IsNeverUsedAndTheLockMovesToTheStateFolder) {
    auto lock = systemOs().acquireInstanceLock(kName);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(anotherProcessCanAcquire(kName)) << "a second copy would run beside the first";
    EXPECT_EQ(entries(stateHome.filePath("tarvonel")), QStringList{kName + ".lock"});
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(stateHome.filePath("tarvonel")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    expectPlantedUntouched();
    lock.reset();
    EXPECT_TRUE(anotherProcessCanAcquire(kName));
}

TEST_P(NotTheUsersAlone, WithNoPlaceOfTheUsersAloneAtAllIsRefused) {
    QFile notAFolder(stateHome.filePath("state"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    // Nothing can be created beneath a plain file, not even by root, whom permission bits would
    // not stop. With the temporary folder spoilt too, no place is left.
    ScopedEnv stateIsAFile("XDG_STATE_HOME", QFile::encodeName(notAFolder.fileName()));
    EXPECT_THROW(systemOs().acquireInstanceLock(kName), OsError);
    expectPlantedUntouched();
}

// Each of the five things is put through both tests above, which makes ten.
INSTANTIATE_TEST_SUITE_P(Planted, NotTheUsersAlone,
                         ::testing::Values(PlantedFolder{"AnotherUsersFolder", true,
                                                         [](const QByteArray& path, const QByteArray&) {
                                                             ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
                                                             // The mode is the proper 0700, so the owner is the
                                                             // only thing wrong here.
                                                             ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
                                                         }},
                                           PlantedFolder{"OpenToEveryone", false,
                                                         [](const QByteArray& path, const QByteArray&) {
                                                             ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
                                                             // A separate chmod, because the mode given to mkdir
                                                             // passes through the umask: under 022, 0777 would
                                                             // come out as 0755.
                                                             ASSERT_EQ(::chmod(path.constData(), 01777), 0);
                                                         }},
                                           PlantedFolder{"OpenToTheGroup", false,
                                                         [](const QByteArray& path, const QByteArray&) {
                                                             ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
                                                             ASSERT_EQ(::chmod(path.constData(), 0770), 0);
                                                         }},
                                           PlantedFolder{"ALinkToAFolder", false,
                                                         [](const QByteArray& path, const QByteArray& elsewhere) {
                                                             // The link leads to a private folder of this user,
                                                             // so only the link itself makes the path unfit.
                                                             ASSERT_EQ(
                                                                 ::symlink(elsewhere.constData(), path.constData()), 0);
                                                         }},
                                           PlantedFolder{"AFile", false,
                                                         [](const QByteArray& path, const QByteArray&) {
                                                             QFile file(QFile::decodeName(path));
                                                             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                                         }}),
                         [](const ::testing::TestParamInfo<PlantedFolder>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(InstanceLockTest, ProgramsWeStartDoNotInheritTheLock) {
    auto lock = os.acquireInstanceLock(kName);
    ASSERT_TRUE(lock);
    int input[2];
    // Close-on-exec keeps the write end out of cat. With a copy of its own, cat would never see
    // its input end and the last wait would hang.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy that dup2 makes does not carry close-on-exec, so standard input stays open in cat.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    pid_t cat = -1;
    const int started = run({"cat"}, &actions, &cat); // runs until its input ends
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(started, 0);
    // Until its exec the new process is a copy of this one, descriptors and all (a spawn need not
    // wait for the exec): only the started program counts.
    const QString startedExe = QStringLiteral("/proc/%1/exe").arg(cat);
    // At most 1000 waits of 10 ms, about ten seconds. The loop also ends when that time is up, so
    // the condition is checked again after it.
    for (int wait = 0; wait < 1000 && !QFileInfo(startedExe).symLinkTarget().endsWith("/cat"); ++wait)
        ::usleep(10000);
    ASSERT_TRUE(QFileInfo(startedExe).symLinkTarget().endsWith("/cat"));

    // cat is still running here. Closing one descriptor does not free a flock while another for
    // the same open file description exists, so an inherited one would show.
    lock.reset();
    EXPECT_TRUE(os.acquireInstanceLock(kName)) << "the started program still holds the lock";

    ::close(input[1]);
    EXPECT_EQ(exitCodeOf(cat), 0);
}

TEST_F(InstanceLockTest, ALinkAtTheLockPathIsNotFollowed) {
    QFile victim(runtimeDir.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    // The target is an ordinary file this user can write, so an open that followed the link would
    // succeed. Reading it back shows that it was neither truncated nor written.
    ASSERT_TRUE(QFile::link(victim.fileName(), runtimeDir.filePath(kName + ".lock")));

    EXPECT_THROW(os.acquireInstanceLock(kName), OsError);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "untouched");
}

} // namespace
} // namespace tarvonel::platform
