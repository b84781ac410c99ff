/*
 * Runs copies of a small sleeper program and of shell scripts, and checks what the system
 * interface reports about them and does to them. A test starts children, takes a process walk, and
 * looks its children up by ID to get the path and start time listed for each. That triple of ID,
 * path and start time is the identity that a request to end a process must repeat exactly, so
 * tests read the start time while the child is still listed. The parsers for the kernel's maps and
 * stat text are also fed handwritten records, which reach malformed input that a live system would
 * not produce. The tests that need root, kernel threads in sight or spare descriptors skip
 * themselves where these are lacking.
 */
#include "platform/Os.h"
#include "platform/linux/ProcFiles.h"
#include "platform/linux/ProcMaps.h"
#include "support/ChildProcess.h"
#include "support/ForkedTestBody.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds these printers by argument-dependent lookup, in the namespace of the printed
// type. Qt's types are in the global one, so the printers stand outside the program's namespace;
// inside it they would not be found and failures would print raw bytes.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {

using namespace std::chrono_literals;
using child_process::Child;

const QString kSleeper = QStringLiteral(TARVONEL_SLEEPER);

// Finds a process in a walk already taken, so that several lookups can share one snapshot. The
// result is empty when the ID is not listed.
std::optional<ProcessEntry> entryOf(const std::vector<ProcessEntry>& processes, std::uint32_t processId) {
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&](const ProcessEntry& entry) { return entry.processId == processId; });
    if (found == processes.end())
        return std::nullopt;
    // The entry is copied out, so the result stays valid when the list was a temporary, as it is
    // in the two helpers below.
    return *found;
}

// Takes a fresh walk at each call. An unlisted process gives an empty optional, which a test can
// tell from a process listed under an empty path.
std::optional<QString> listedExeFile(std::uint32_t processId) {
    const std::optional<ProcessEntry> entry = entryOf(systemOs().walkProcesses(), processId);
    return entry ? std::optional<QString>(entry->exeFile) : std::nullopt;
}

// What the walk reports as the process's start time; 0 for a process it does not list.
std::uint64_t listedStartTime(std::uint32_t processId) {
    const std::optional<ProcessEntry> entry = entryOf(systemOs().walkProcesses(), processId);
    // 0 also serves as a start time that matches no child: the refusal test below passes it for a
    // running sleeper and expects to be refused.
    return entry ? entry->startTime : 0;
}

// Resolves links so that a path can be compared with what the kernel reports for an executable.
// The file must exist: for a missing one Qt returns an empty string.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Gives each test a folder of its own for programs and scripts. Paths built here are already
// resolved, so they can be compared directly with the paths a walk lists.
class ProcessServices : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The folder as the kernel names it: symbolic links resolved.
    QString folder() const { return canonical(dir_.path()); }
    QString path(const QString& name) const { return folder() + '/' + name; }

    // A copy of the sleeper under `name`, ready to run.
    QString sleeperNamed(const QString& name) const {
        const QString copy = path(name);
        // QFile::copy carries the permissions over, so the copy can be run, and it refuses to
        // overwrite, so a name can be used once per test unless the file is moved or removed. The
        // check is an EXPECT because the fatal kind cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QFile::copy(kSleeper, copy)) << name.toStdString();
        return copy;
    }
    // Writes a script that reports itself ready and then blocks on its input. The first line can
    // be changed, to test an interpreter that is given an argument.
    QString scriptNamed(const QString& name, const QByteArray& firstLine = "#!/bin/sh") const {
        const QString script = path(name);
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // `read` keeps the shell itself waiting, with no child of its own to leave behind.
        file.write(firstLine + "\necho ready\nread line\n");
        // Closing comes before the script is run: it flushes the text, and the kernel refuses to
        // execute a file that is still open for writing.
        file.close();
        EXPECT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        return script;
    }

    Os& os_ = systemOs();

private:
    // Destroyed after the test body has returned, so children held in local variables are gone
    // before the folder with their programs is removed.
    QTemporaryDir dir_;
};

// ---- the process walk ----------------------------------------------------------------------------

TEST_F(ProcessServices, WalkListsEveryRunningCopyUnderItsExecutablePath) {
    // A plain name, one with blanks, parentheses and characters outside ASCII, and one beyond the
    // 15 bytes the kernel keeps as a process name. A walk that split the stat record at blanks, or
    // took its short name for the file's name, would fail on the last two.
    const QStringList names{"tv-sleeper", "名字 带 空格 (sleeper)",
                            "a-sleeper-whose-name-is-longer-than-the-kernel-keeps"};
    // The children are held by pointer, so a growing vector moves the pointers and leaves each
    // Child where it was built.
    std::vector<std::unique_ptr<Child>> children;
    std::vector<QString> expected;
    for (const QString& name : names) {
        expected.push_back(sleeperNamed(name));
        children.push_back(std::make_unique<Child>(expected.back()));
    }
    // Two processes started from the same file.
    expected.push_back(expected.front());
    children.push_back(std::make_unique<Child>(expected.front()));

    // A single walk, taken after all four children were created, serves the path checks and the
    // search for duplicates, so both judge the same snapshot.
    const std::vector<ProcessEntry> processes = os_.walkProcesses();
    for (std::size_t index = 0; index < children.size(); ++index) {
        ASSERT_TRUE(children[index]->started());
        const std::optional<ProcessEntry> entry = entryOf(processes, children[index]->id());
        ASSERT_TRUE(entry) << expected[index].toStdString();
        EXPECT_EQ(entry->exeFile, expected[index]);
    }
    // The first and last child run the same file. Two different IDs show that the walk lists
    // instances and does not fold them together by path.
    EXPECT_NE(children.front()->id(), children.back()->id());

    std::set<std::uint32_t> ids;
    for (const ProcessEntry& entry : processes) {
        EXPECT_NE(entry.processId, 0u);
        EXPECT_TRUE(ids.insert(entry.processId).second) << "listed twice: " << entry.processId;
    }
}

TEST_F(ProcessServices, WalkListsAScriptUnderTheScriptsPath) {
    // /bin/sh is often a link to another shell. The walk reports the file that really runs, so the
    // expected path is the resolved one.
    const QString shell = canonical(QStringLiteral("/bin/sh"));
    const struct {
        const char* what;
        QString script;
        QString program; // what is started
        QStringList arguments;
        QString expected;
    } cases[] = {
        {"started through its #! line", scriptNamed("watch-me.sh"), path("watch-me.sh"), {}, path("watch-me.sh")},
        {"with a name the kernel cuts",
         scriptNamed("a-script-with-a-rather-long-name.sh"),
         path("a-script-with-a-rather-long-name.sh"),
         {},
         path("a-script-with-a-rather-long-name.sh")},
        {"by a relative path", scriptNamed("relative.sh"), "./relative.sh", {}, path("relative.sh")},
        {"with an argument on its #! line",
         scriptNamed("with-argument.sh", "#!/bin/sh -e"),
         path("with-argument.sh"),
         {"extra"},
         path("with-argument.sh")},
        {"with a blank in its name", scriptNamed("two words.sh"), path("two words.sh"), {}, path("two words.sh")},
        // Started by hand, the kernel names the process after the interpreter: it is the interpreter.
        {"handed to the interpreter by hand", scriptNamed("by-hand.sh"), "/bin/sh", {"by-hand.sh"}, shell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is the child's working directory. Two cases depend on it: "./relative.sh" as
        // the program, and "by-hand.sh" as the argument handed to the shell.
        Child child(c.program, c.arguments, folder());
        ASSERT_TRUE(child.started());
        EXPECT_EQ(listedExeFile(child.id()), c.expected);
        // The script must still be waiting at its read here. Otherwise the listing could have
        // caught a process that was on its way out.
        EXPECT_TRUE(child.running());
    }
}

TEST_F(ProcessServices, WalkListsAProgramWhoseFileIsGoneUnderThePathItRanFrom) {
    // Removed, and replaced by renaming another file over it as the updater does: the kernel marks
    // both " (deleted)"; the row keeps the path the user knows, so a watched program is still seen.
    const QString removed = sleeperNamed("removed-sleeper");
    // The two files test different things. After the removal nothing exists at the first path,
    // while after the rename a different file exists at the second, so checking whether the path
    // exists would not be enough to recognise the mark.
    const QString replaced = sleeperNamed("replaced-sleeper");
    Child removedChild(removed);
    Child replacedChild(replaced);
    ASSERT_TRUE(removedChild.started() && replacedChild.started());
    ASSERT_TRUE(QFile::remove(removed));
    const QString newer = sleeperNamed("newer");
    // The C function is used because it replaces an existing target in one step; QFile::rename
    // refuses when the target exists.
    ASSERT_EQ(::rename(QFile::encodeName(newer).constData(), QFile::encodeName(replaced).constData()), 0);

    // A file whose name merely ends in the mark keeps it.
    const QString oddlyNamed = sleeperNamed("odd (deleted)");
    // This file is still in place, so " (deleted)" at the end of its path is part of the name and
    // has to survive the walk.
    Child oddChild(oddlyNamed);
    ASSERT_TRUE(oddChild.started());

    for (auto [child, expected] :
         {std::pair{&removedChild, removed}, std::pair{&replacedChild, replaced}, std::pair{&oddChild, oddlyNamed}}) {
        SCOPED_TRACE(expected.toStdString());
        const std::optional<QString> listed = listedExeFile(child->id());
        EXPECT_EQ(listed, expected);
        // The modules are read while the child still runs. Once it has ended it has no mappings
        // left to list.
        const std::vector<ModuleEntry> modules = os_.walkModules(child->id());
        ASSERT_FALSE(modules.empty());
        EXPECT_EQ(modules.front().exePath, expected) << "the module walk names the file as the process walk does";
        // Ending checks the identity the walk reported.
        ASSERT_TRUE(listed);
        // The path given back is the listed one, without the kernel's mark. Ending has to cut the
        // mark in the same way as the walk, or a program that was replaced while running could not
        // be ended.
        EXPECT_EQ(os_.endProcess(child->id(), *listed, listedStartTime(child->id())), EndProcessResult::Ending);
        EXPECT_TRUE(child->waitForEnd());
    }
}

TEST_F(ProcessServices, WalkListsAProgramRunFromAMemoryFileUnderThatFilesName) {
    QFile sleeper(kSleeper);
    ASSERT_TRUE(sleeper.open(QIODevice::ReadOnly));
    const int memoryFile = ::memfd_create("tv-memory-sleeper", MFD_CLOEXEC);
    ASSERT_GE(memoryFile, 0);
    const QByteArray image = sleeper.readAll();
    ASSERT_EQ(::write(memoryFile, image.constData(), static_cast<size_t>(image.size())), image.size());
    // The path goes through the descriptor table of the child, which inherits the memory file. The
    // close-on-exec flag does no harm, since exec has opened the program before the descriptor is
    // dropped. The parent may close its own copy only after the child has been created.
    Child child(QStringLiteral("/proc/self/fd/%1").arg(memoryFile));
    ::close(memoryFile);
    ASSERT_TRUE(child.started());

    // No path to delete or read a version from, and none made up.
    const QString name = QStringLiteral("memfd:tv-memory-sleeper");
    // The kernel shows such a program as "/memfd:tv-memory-sleeper (deleted)". The leading slash
    // and the mark are both dropped, so the result cannot be taken for an absolute path.
    EXPECT_EQ(listedExeFile(child.id()), name);
    for (const ModuleEntry& module : os_.walkModules(child.id()))
        EXPECT_FALSE(module.exePath.contains("memfd:")) << module.exePath.toStdString();
    EXPECT_EQ(os_.endProcess(child.id(), name, listedStartTime(child.id())), EndProcessResult::Ending);
    EXPECT_TRUE(child.waitForEnd());
}

// ---- the module walk -----------------------------------------------------------------------------

TEST_F(ProcessServices, ModuleWalkListsTheExecutableFirstThenEachMappedFileOnce) {
    const QString sleeper = sleeperNamed("module sleeper");
    Child child(sleeper);
    ASSERT_TRUE(child.started());

    const std::vector<ModuleEntry> modules = os_.walkModules(child.id());
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front().exePath, sleeper);
    EXPECT_EQ(modules.front().module, QStringLiteral("module sleeper"));
    std::set<QString> paths;
    for (const ModuleEntry& module : modules) {
        EXPECT_EQ(module.processId, child.id());
        // A leading slash rules out the kernel's labels for regions without a file, such as
        // [heap], [stack] and [vdso].
        EXPECT_TRUE(module.exePath.startsWith('/')) << module.exePath.toStdString();
        EXPECT_EQ(module.module, QFileInfo(module.exePath).fileName());
        // A library is usually mapped in several ranges with different access rights. A second
        // insert of the same path would mean that ranges are listed instead of files.
        EXPECT_TRUE(paths.insert(module.exePath).second) << "listed twice: " << module.exePath.toStdString();
    }
    // The C library shows that the list goes on past the executable; the checks above would also
    // pass for a list of one.
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                            [](const ModuleEntry& module) { return module.module.startsWith("libc.so"); }));
}

TEST_F(ProcessServices, ModuleIdsNameTheFileWhicheverProcessMapsIt) {
    Child first(sleeperNamed("first"));
    Child second(sleeperNamed("second"));
    ASSERT_TRUE(first.started() && second.started());
    const auto libcId = [&](std::uint32_t processId) -> std::optional<std::uint32_t> {
        for (const ModuleEntry& module : os_.walkModules(processId))
            if (module.module.startsWith("libc.so"))
                return module.moduleId;
        return std::nullopt;
    };
    const std::optional<std::uint32_t> firstId = libcId(first.id());
    // This must be fatal. If the library were found in neither process, the comparison below would
    // see two empty optionals and pass.
    ASSERT_TRUE(firstId);
    EXPECT_EQ(libcId(second.id()), firstId);
    EXPECT_EQ(libcId(first.id()), firstId) << "the same at the next walk";
}

TEST_F(ProcessServices, ModuleWalkIsEmptyForAProcessThatIsGoneOrHasNoFiles) {
    Child gone(sleeperNamed("gone"));
    ASSERT_TRUE(gone.started());
    // The ID is kept before the child is reaped. After that it names no process, which is the case
    // under test.
    const std::uint32_t goneId = gone.id();
    gone.killAndReap();

    EXPECT_TRUE(os_.walkModules(goneId).empty());
    EXPECT_TRUE(os_.walkModules(0).empty());
    EXPECT_TRUE(os_.walkModules(0xFFFFFFFFu).empty());
    // The kernel's own threads map no files.
    if (listedExeFile(2) != QStringLiteral("kthreadd"))
        GTEST_SKIP() << "process 2 is not the kernel's thread starter here";
    EXPECT_TRUE(os_.walkModules(2).empty());
}

TEST_F(ProcessServices, ModuleWalkLeavesOutSharedMemory) {
    // Shared anonymous memory, System V shared memory and a memory file all show as deleted files.
    void* anonymous = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(anonymous, MAP_FAILED);
    const int segment = ::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE(segment, 0);
    // The segment is marked for removal straight after it is attached. The kernel keeps it until
    // the last detach, so it does not outlive the test process even when a later check fails.
    void* attached = ::shmat(segment, nullptr, 0);
    ::shmctl(segment, IPC_RMID, nullptr);
    // shmat reports failure as -1, not as a null pointer, just as mmap does with MAP_FAILED.
    ASSERT_NE(attached, reinterpret_cast<void*>(-1));
    const int memoryFile = ::memfd_create("tv-shared", MFD_CLOEXEC);
    ASSERT_GE(memoryFile, 0);
    ASSERT_EQ(::ftruncate(memoryFile, 4096), 0);
    void* mapped = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, memoryFile, 0);
    ASSERT_NE(mapped, MAP_FAILED);

    // The walk looks at the test process itself while all three regions are mapped. They are
    // released before the checks, so a failed check leaves nothing mapped for the tests that
    // follow.
    const std::vector<ModuleEntry> modules = os_.walkModules(static_cast<std::uint32_t>(::getpid()));
    ::munmap(mapped, 4096);
    ::close(memoryFile);
    ::shmdt(attached);
    ::munmap(anonymous, 4096);

    ASSERT_FALSE(modules.empty());
    for (const ModuleEntry& module : modules) {
        // The kernel's names for the three kinds are "/dev/zero", "/SYSV" with the key in
        // hexadecimal, and "/memfd:" with the given name. Two of them look like ordinary absolute
        // paths, so a leading slash alone does not make a mapping a module.
        for (const char* memory : {"/dev/zero", "/SYSV", "memfd:"})
            EXPECT_FALSE(module.exePath.contains(memory)) << module.exePath.toStdString();
    }
}

// ---- reading /proc/PID/maps ----------------------------------------------------------------------

std::vector<QByteArray> mappedPaths(const QByteArray& maps) {
    std::vector<QByteArray> paths;
    for (const linux_detail::MappedFile& file : linux_detail::parseMappedFiles(maps))
        paths.push_back(file.path);
    return paths;
}

// Lines without a path are dropped and repeated paths keep the place of their first line: libc, on
// the fifth and seventh lines, comes out once, ahead of /dev/zero on the sixth. Blanks inside a
// path are kept, however many, while the padding before it is not. The kernel writes a line feed
// in a name as \012, which is turned back into the real byte. Shared memory still appears at this
// stage, so leaving it out is up to the module walk.
TEST(MapsText, GivesTheDistinctFilesInOrderOfFirstAppearance) {
    const QByteArray maps = "55d0c2a00000-55d0c2a01000 r--p 00000000 08:01 1311 /usr/bin/sleeper\n"
                            "55d0c2a01000-55d0c2a02000 r-xp 00001000 08:01 1311 /usr/bin/sleeper\n"
                            "55d0c3b6e000-55d0c3b8f000 rw-p 00000000 00:00 0                          [heap]\n"
                            "7f3a1c000000-7f3a1c021000 rw-p 00000000 00:00 0 \n"
                            "7f3a1c200000-7f3a1c228000 r--p 00000000 08:01 2231   /usr/lib/libc.so.6\n"
                            "7f3a1c400000-7f3a1c401000 rw-s 00000000 00:05 77 /dev/zero (deleted)\n"
                            "7f3a1c228000-7f3a1c3bd000 r-xp 00028000 08:01 2231   /usr/lib/libc.so.6\n"
                            "7f3a1c500000-7f3a1c501000 r--p 00000000 08:01 99 /opt/a b/with  blanks.so\n"
                            "7f3a1c600000-7f3a1c601000 r--p 00000000 08:01 98 /opt/line\\012feed.so\n"
                            "7ffd5e1b0000-7ffd5e1d1000 rw-p 00000000 00:00 0                          [stack]\n"
                            "7ffd5e1f0000-7ffd5e1f2000 r-xp 00000000 00:00 0                          [vdso]\n"
                            "7f3a1c700000-7f3a1c701000 r--p 00000000 08:01 97 /usr/lib/last-without-line-end.so";
    const std::vector<QByteArray> expected{"/usr/bin/sleeper",    "/usr/lib/libc.so.6",
                                           "/dev/zero (deleted)", "/opt/a b/with  blanks.so",
                                           "/opt/line\nfeed.so",  "/usr/lib/last-without-line-end.so"};
    EXPECT_EQ(mappedPaths(maps), expected);
    const std::vector<linux_detail::MappedFile> files = linux_detail::parseMappedFiles(maps);
    ASSERT_FALSE(files.empty());
    // The inode is the fifth field of the line. It is what lets a caller tell a file really named
    // with the deleted mark from one the kernel marked.
    EXPECT_EQ(files.front().inode, 1311u);
}

// A bad line costs only itself: the good line after a cut one is still read. A line counts when it
// has five fields, the fifth a number within 64 bits, followed by a path that begins with a slash.
// The first fields are not checked, so "1 2 3 4 5 /kept" passes.
TEST(MapsText, SkipsWhatIsNotAMappingWhateverTheBytes) {
    // A path of 1,048,577 bytes, far beyond the system's usual limit of 4096. It must come back
    // whole, neither cut nor refused.
    const QByteArray longPath = '/' + QByteArray(1 << 20, 'x');
    const struct {
        const char* what;
        QByteArray maps;
        std::vector<QByteArray> expected;
    } cases[] = {
        {"nothing", "", {}},
        {"only line ends", "\n\n\n", {}},
        {"too few fields", "00400000-00452000 r-xp 00000000 08:02\n00400000-00452000 r-xp /x\n", {}},
        {"an inode that is no number", "00400000-00452000 r-xp 00000000 08:02 12a /x\n", {}},
        {"an inode beyond 64 bits", "00400000-00452000 r-xp 00000000 08:02 99999999999999999999999 /x\n", {}},
        {"a cut line before a good one", "00400000-00452000 r-x\n00400000-00452000 r-xp 0 08:02 1 /good\n", {"/good"}},
        {"bytes of any value",
         QByteArray("\0\xff\x80/\t\r /\0\n1 2 3 4 5 /kept\0tail\n", 31),
         {QByteArray("/kept\0tail", 10)}},
        {"a path beyond any limit", "1-2 r--p 0 0:0 7 " + longPath + "\n", {longPath}},
        {"a relative name", "1-2 r--p 0 0:0 7 relative/file\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One case holds zero bytes, so its text is built with an explicit length of 31; without
        // that it would end at its first byte and test nothing. The zero inside "/kept\0tail" is
        // expected back as part of the path.
        EXPECT_EQ(mappedPaths(c.maps), c.expected);
    }
}

// The name runs from the first opening to the last closing parenthesis, so "77 (a) (b ) c)" gives
// "a) (b ) c". Counting fields from the front of the record would go wrong on such a name. The
// start time is field 22 and must be a plain number: 18446744073709551615 is the largest accepted,
// one more is refused. An empty field is refused too, since skipping it would shift every later
// field by one.
TEST(ProcessStat, NameAndStartTimeSurviveAnyName) {
    // Fields 3 to 21, then the start time, then more.
    const QByteArray middle = " S 1 2 3 0 -1 4194304 101 0 0 0 0 0 0 0 20 0 1 0 ";
    const struct {
        const char* what;
        QByteArray stat;
        // An empty optional means that the whole record is refused. An empty name is a valid
        // result and something different.
        std::optional<QByteArray> comm;
        std::uint64_t startTime;
    } cases[] = {
        {"usual", "5287 (cat)" + middle + "143328 3133440 386\n", QByteArray("cat"), 143328},
        {"blanks and parentheses in the name", "77 (a) (b ) c)" + middle + "9 1 2\n", QByteArray("a) (b ) c"), 9},
        {"the start time last", "77 (x)" + middle + "18446744073709551615", QByteArray("x"), UINT64_MAX},
        {"empty name", "77 ()" + middle + "5 1\n", QByteArray(), 5},
        {"cut before the start time", "77 (x)" + middle, std::nullopt, 0},
        {"cut inside the fields", "77 (x) S 1 2", std::nullopt, 0},
        {"too large", "77 (x)" + middle + "18446744073709551616 1\n", std::nullopt, 0},
        {"not a number", "77 (x)" + middle + "12a4 1\n", std::nullopt, 0},
        {"a sign", "77 (x)" + middle + "-5 1\n", std::nullopt, 0},
        {"an empty field", "77 (x) S  1 2 3 0 -1 4194304 101 0 0 0 0 0 0 0 20 0 1 0 5 1\n", std::nullopt, 0},
        {"no name", "77 x" + middle + "5 1\n", std::nullopt, 0},
        {"reversed parentheses", "77 )x(" + middle + "5 1\n", std::nullopt, 0},
        {"nothing", "", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<linux_detail::ProcessStat> fields = linux_detail::parseStat(c.stat);
        // Fatal, because the name in the case is read below on the strength of this check.
        ASSERT_EQ(fields.has_value(), c.comm.has_value());
        if (fields) {
            EXPECT_EQ(fields->comm, *c.comm);
            EXPECT_EQ(fields->startTime, c.startTime);
        }
    }
}

TEST_F(ProcessServices, WalkReportsWhenEachProcessStarted) {
    Child earlier(sleeperNamed("earlier"));
    ASSERT_TRUE(earlier.started());
    const std::uint64_t earlierStart = listedStartTime(earlier.id());
    // Start times are in ticks: the next one may only start in a later tick.
    timespec pause{0, 30'000'000};
    ::nanosleep(&pause, nullptr);
    // The pause is 30 ms. At the common 100 ticks a second that is three ticks, enough to put the
    // two start times in different ticks.
    Child later(sleeperNamed("later"));
    ASSERT_TRUE(later.started());
    const std::uint64_t laterStart = listedStartTime(later.id());
    EXPECT_GT(earlierStart, 0u);
    EXPECT_GT(laterStart, earlierStart);
    // Ending compares the start time exactly, so a value that drifted between walks would make
    // every request look like one for another instance.
    EXPECT_EQ(listedStartTime(earlier.id()), earlierStart) << "the same at every walk";
    const std::uint64_t ownStart = listedStartTime(static_cast<std::uint32_t>(::getpid()));
    EXPECT_GT(ownStart, 0u);
    // Equality is allowed, since the test and its first child may have started within the same
    // tick.
    EXPECT_LE(ownStart, earlierStart) << "the test started before its child";
}

TEST_F(ProcessServices, DeletedMarkIsCutUnlessTheNameReallyEndsSo) {
    const QString real = sleeperNamed("real (deleted)");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    const QByteArray native = QFile::encodeName(real);
    // The inode decides whether the mark is real. If the file found under the full name has the
    // inode of the running program, the ending belongs to the name.
    const auto inode = static_cast<std::uint64_t>(info.st_ino);

    EXPECT_EQ(linux_detail::withoutDeletedMark(native, inode), native);
    // A file exists under the full name but is not the one that runs, so the ten bytes of "
    // (deleted)" are cut.
    EXPECT_EQ(linux_detail::withoutDeletedMark(native, inode + 1), native.chopped(10)) << "another file";
    EXPECT_EQ(linux_detail::withoutDeletedMark("/no/such/file (deleted)", 5), QByteArray("/no/such/file"));
    EXPECT_EQ(linux_detail::withoutDeletedMark("/usr/bin/plain", 5), QByteArray("/usr/bin/plain"));
}

// ---- processes that have ended, kernel threads ---------------------------------------------------

// The state letter of /proc/PID/stat, '-' when there is none.
char stateOf(std::uint32_t processId) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!file.open(QIODevice::ReadOnly))
        return '-';
    const QByteArray record = file.readAll();
    // The last closing parenthesis ends the name, and the state letter stands two bytes after it.
    // In "4321 (x) S 1" the parenthesis is at 7 and the letter at 9. A record too short to reach
    // that far gives '-'.
    const qsizetype close = record.lastIndexOf(')');
    return close < 0 || close + 2 >= record.size() ? '-' : record[close + 2];
}

TEST_F(ProcessServices, WalkLeavesOutAProcessThatHasEndedAndWaitsToBeReaped) {
    Child zombie(sleeperNamed("walk-zombie"));
    Child alive(sleeperNamed("walk-alive"));
    ASSERT_TRUE(zombie.started() && alive.started());
    zombie.killAndLeaveUnreaped();
    // Confirms the state before the walk. A child already reaped would also be missing from the
    // list, and the test would pass without having met a zombie.
    ASSERT_EQ(stateOf(zombie.id()), 'Z');
    const std::vector<ProcessEntry> processes = systemOs().walkProcesses();
    EXPECT_FALSE(entryOf(processes, zombie.id())) << "a zombie is listed";
    ASSERT_TRUE(entryOf(processes, alive.id()));
    EXPECT_EQ(entryOf(processes, alive.id())->exeFile, path("walk-alive"));
}

// A walk reads only the stat file of a process it has seen before: a process that runs another
// program meanwhile is renamed by the kernel, and listed under the new program's path.
TEST_F(ProcessServices, AProcessThatRunsAnotherProgramIsListedUnderItsNewPath) {
    const QByteArray next = QFile::encodeName(sleeperNamed("walk-after-exec"));
    const QString before = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    child_process::ExecOnCue child(next);
    // The child has not yet run its program, so it is still a copy of this test process and is
    // expected under the test's own executable.
    ASSERT_TRUE(child.started());
    // Twice: the second walk answers from what the first one read.
    EXPECT_EQ(listedExeFile(child.id()), std::optional(before));
    EXPECT_EQ(listedExeFile(child.id()), std::optional(before));

    ASSERT_TRUE(child.runTheProgram()) << "the program it runs never said ready";
    // Running another program keeps both the ID and the start time, so these two cannot show that
    // a remembered path is out of date. The changed name in the stat record has to.
    EXPECT_EQ(listedExeFile(child.id()), std::optional(QFile::decodeName(next)));
    EXPECT_EQ(listedExeFile(child.id()), std::optional(QFile::decodeName(next)));
}

// Out of descriptors the walk cannot be taken: that is an error, never an empty list, which the
// monitor would read as "nothing runs" and start every program again.
TEST(ProcessWalk, AWalkThatCannotBeTakenIsAnErrorNotAnEmptyList) {
#if defined(__SANITIZE_ADDRESS__)
    // Their runtime checks each object through a pipe of its own, which a process out of
    // descriptors cannot make: it would report the error being thrown as a bad object.
    GTEST_SKIP() << "not under the sanitizers: they need descriptors of their own";
#endif
    const struct {
        const char* name;
        int descriptorsLeft; // beside those open now
    } cases[] = {{"no descriptor for /proc", 0}, {"none for a process's files", 1}};
    // Each shortage is set up inside a body run in a forked process, so the lowered limit does not
    // reach the other tests. The body returns an empty text for success and otherwise says what
    // went wrong.
    for (const auto& shortage : cases) {
        SCOPED_TRACE(shortage.name);
        const std::string report = forked_body::run([&]() -> std::string {
            // dup returns the lowest free number, which is closed again at once and used to place
            // the limit.
            const int lowestFree = ::dup(STDIN_FILENO);
            if (lowestFree < 0)
                return "skip: no descriptor to start with";
            ::close(lowestFree);
            // The limit is one above the highest number that may be opened. With 0, 1 and 2 in use
            // the lowest free is 3: a limit of 3 allows no new descriptor, and 4 allows one, which
            // /proc itself takes, so the first file of a process fails.
            const rlim_t limit = static_cast<rlim_t>(lowestFree + shortage.descriptorsLeft);
            const rlimit descriptors{limit, limit};
            if (::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
                return std::string("setrlimit: ") + std::strerror(errno);
            try {
                const std::vector<ProcessEntry> processes = systemOs().walkProcesses();
                return "the walk gave " + std::to_string(processes.size()) + " processes";
            } catch (const OsError& error) {
                // Only the code for too many open files counts as success. Another error would
                // mean that the walk failed for a reason the test did not arrange.
                return error.code() == EMFILE ? std::string() : std::string("threw code ") + std::to_string(error.code());
            }
        });
        if (report.rfind("skip:", 0) == 0)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
    }
}

TEST_F(ProcessServices, AKernelThreadIsListedByNameAndNotOursToEnd) {
    QFile comm(QStringLiteral("/proc/2/comm"));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll() != "kthreadd\n")
        GTEST_SKIP() << "no kernel thread in sight (a process namespace of its own)";
    // A kernel thread has no executable file, so the bare name is all there is to list.
    EXPECT_EQ(listedExeFile(2), QStringLiteral("kthreadd"));
    // The kernel would take the signal without a word: it is not sent.
    EXPECT_EQ(os_.endProcess(2, QStringLiteral("kthreadd"), listedStartTime(2)), EndProcessResult::Refused);
}

// A stat record with the fields that matter in their places, the others 0.
QByteArray statRecord(const QByteArray& name, char state, const QByteArray& flags, const QByteArray& startTime) {
    QByteArrayList fields{"4321", '(' + name + ')', QByteArray(1, state), "1", "4321", "4321", "0", "-1", flags};
    // Nine fields are given by hand, the flags being the ninth. Zeros fill up to 21, which makes
    // the start time the 22nd, where the parser looks for it.
    while (fields.size() < 21)
        fields << "0";
    fields << startTime << "1234" << "56";
    return fields.join(' ') + '\n';
}

// The states Z and X count as ended. The two flag values expected to mark a kernel thread, 2129984
// and 2097152, share the bit 2097152, which 4194304 and 4227084 lack. Flags that are no number and
// a negative start time refuse the whole record instead of leaving a field at zero.
TEST(StatRecord, GivesTheStateFlagsAndStartTime) {
    const struct {
        QByteArray record;
        std::optional<char> state; // nothing: refused
        bool ended;
        bool kernelThread;
        std::uint64_t startTime;
    } cases[] = {
        {statRecord("sleeper", 'S', "4194304", "99"), 'S', false, false, 99},
        {statRecord("kthreadd", 'S', "2129984", "20"), 'S', false, true, 20},
        {statRecord("zombie", 'Z', "4227084", "18446744073709551615"), 'Z', true, false, 18446744073709551615u},
        {statRecord("dead", 'X', "0", "7"), 'X', true, false, 7},
        // A name may hold blanks and parentheses: the fields start after its last ')'.
        {statRecord("a) R (b", 'D', "0", "8"), 'D', false, false, 8},
        {statRecord("two words", 'R', "2097152", "9"), 'R', false, true, 9},
        {statRecord("x", 'S', "flags", "9"), std::nullopt, false, false, 0},
        {statRecord("x", 'S', "0", "-1"), std::nullopt, false, false, 0},
        {"4321 (x) S 1 2 3", std::nullopt, false, false, 0},
        {"no parenthesis S 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", std::nullopt, false, false, 0},
        {"", std::nullopt, false, false, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.record.toStdString());
        const std::optional<linux_detail::ProcessStat> stat = linux_detail::parseStat(entry.record);
        ASSERT_EQ(stat.has_value(), entry.state.has_value());
        if (!stat)
            continue;
        EXPECT_EQ(stat->state, *entry.state);
        EXPECT_EQ(stat->hasEnded(), entry.ended);
        EXPECT_EQ(stat->isKernelThread(), entry.kernelThread);
        EXPECT_EQ(stat->startTime, entry.startTime);
    }
}

// ---- ending a process ----------------------------------------------------------------------------

TEST_F(ProcessServices, EndingAMatchingProcessAsksItToEnd) {
    Child sleeper(sleeperNamed("end-me"));
    Child script(scriptNamed("end-me-too.sh"));
    ASSERT_TRUE(sleeper.started() && script.started());

    EXPECT_EQ(os_.endProcess(sleeper.id(), path("end-me"), listedStartTime(sleeper.id())), EndProcessResult::Ending);
    EXPECT_EQ(os_.endProcess(script.id(), path("end-me-too.sh"), listedStartTime(script.id())),
              EndProcessResult::Ending);
    // The signal that ended each child is checked as well as the ending. SIGTERM shows that both
    // went at the polite request, before any force was used.
    for (Child* child : {&sleeper, &script}) {
        ASSERT_TRUE(child->waitForEnd());
        EXPECT_EQ(child->endingSignal(), SIGTERM) << "the request comes first";
    }
}

TEST_F(ProcessServices, EndingForcesAProcessThatIgnoresTheRequest) {
    Child stubborn(sleeperNamed("stubborn"), {"--ignore-term"});
    ASSERT_TRUE(stubborn.started());
    ASSERT_EQ(listedExeFile(stubborn.id()), path("stubborn"));

    // The answer says that the ending is under way, not that the process is gone. This child
    // ignores SIGTERM and ends only when the forced signal follows.
    EXPECT_EQ(os_.endProcess(stubborn.id(), path("stubborn"), listedStartTime(stubborn.id())),
              EndProcessResult::Ending);
    ASSERT_TRUE(stubborn.waitForEnd()) << "still running after the grace period";
    EXPECT_EQ(stubborn.endingSignal(), SIGKILL);
}

// Within the grace period of a request, asking again sends nothing and says so; another running
// copy of the same program is a process of its own.
TEST_F(ProcessServices, AProcessBeingEndedIsNotAskedAgain) {
    // Both copies ignore the request, so each is still running when it is asked a second time. A
    // sleeper that obeyed might be gone by then, and the answer would depend on timing.
    const QString program = sleeperNamed("ending-twice");
    Child first(program, {"--ignore-term"});
    Child second(program, {"--ignore-term"});
    ASSERT_TRUE(first.started() && second.started());

    EXPECT_EQ(os_.endProcess(first.id(), program, listedStartTime(first.id())), EndProcessResult::Ending);
    EXPECT_EQ(os_.endProcess(first.id(), program, listedStartTime(first.id())), EndProcessResult::AlreadyEnding);
    // The second copy has the same path as the first, which is already being ended. The answer
    // here shows that pending requests are remembered per process, not per program.
    EXPECT_EQ(os_.endProcess(second.id(), program, listedStartTime(second.id())), EndProcessResult::Ending);
    EXPECT_EQ(os_.endProcess(second.id(), program, listedStartTime(second.id())), EndProcessResult::AlreadyEnding);
    for (Child* child : {&first, &second}) {
        ASSERT_TRUE(child->waitForEnd()) << "still running after the grace period";
        EXPECT_EQ(child->endingSignal(), SIGKILL);
    }
}

TEST_F(ProcessServices, EndingRefusesAndLeavesAloneAProcessThatIsNotTheOneListed) {
    const QString sleeper = sleeperNamed("not-me");
    Child child(sleeper);
    ASSERT_TRUE(child.started());
    const QString other = sleeperNamed("other");
    const std::uint64_t started = listedStartTime(child.id());
    // With a start time of 0 the cases below would lose their meaning: one less would wrap round,
    // and the explicit 0 would be the right value.
    ASSERT_NE(started, 0u);
    // The path must match exactly. Another existing program, the bare file name, an empty text, a
    // change of case and a trailing blank are all refused.
    for (const QString& expected : {other, QStringLiteral("not-me"), QString(), sleeper.toUpper(), sleeper + ' '}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(os_.endProcess(child.id(), expected, started), EndProcessResult::Refused);
    }
    // The same program under the same ID, but another start: another instance.
    for (const std::uint64_t otherStart : {started - 1, started + 1, std::uint64_t{0}}) {
        SCOPED_TRACE(otherStart);
        EXPECT_EQ(os_.endProcess(child.id(), sleeper, otherStart), EndProcessResult::Refused);
    }
    // A signal may take a moment to act, so the child is watched for a second. This sleeper does
    // not ignore SIGTERM, so a stray request would show.
    EXPECT_FALSE(child.waitForEnd(1s)) << "a refused process is left running";
}

TEST_F(ProcessServices, EndingAProcessThatHasEndedSendsNothing) {
    Child reaped(sleeperNamed("reaped"));
    Child zombie(sleeperNamed("zombie"));
    ASSERT_TRUE(reaped.started() && zombie.started());
    const std::uint32_t reapedId = reaped.id();
    // Both start times are read while the children run. The walk leaves out ended processes, so a
    // later lookup would give 0 and the refusals would prove nothing about the real identity.
    const std::uint64_t reapedStart = listedStartTime(reapedId);
    const std::uint64_t zombieStart = listedStartTime(zombie.id());
    reaped.killAndReap();
    zombie.killAndLeaveUnreaped();

    EXPECT_EQ(os_.endProcess(reapedId, path("reaped"), reapedStart), EndProcessResult::Refused);
    // Ended, its parent yet to reap it: nothing is sent, and it is no failure to end.
    EXPECT_EQ(os_.endProcess(zombie.id(), path("zombie"), zombieStart), EndProcessResult::AlreadyEnding);
    // The identity is checked even for a process that has already ended: one tick off, and it
    // counts as another instance.
    EXPECT_EQ(os_.endProcess(zombie.id(), path("zombie"), zombieStart + 1), EndProcessResult::Refused);
}

TEST_F(ProcessServices, EndingRefusesIdsThatNameNoProcess) {
    // As a signal target 0 is our process group and -1 every process we may signal.
    for (const std::uint32_t processId : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(processId);
        // An empty path with a start time of 0 is what a failed lookup would supply. It must not
        // count as a match for an ID that names nothing.
        EXPECT_EQ(os_.endProcess(processId, QString(), 0), EndProcessResult::Refused);
        EXPECT_EQ(os_.endProcess(processId, kSleeper, 0), EndProcessResult::Refused);
    }
}

// What another user sees of our sleepers, and may do to them, from a child that has given up root.
QByteArrayList anotherUsersView(const std::vector<std::pair<std::uint32_t, QString>>& targets) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    // Giving up root cannot be undone, so it happens in a forked child and the test itself keeps
    // its rights. The findings come back through the pipe, two lines for each target: the name
    // seen, then whether ending was refused.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray report;
        // The group is changed first, because once the user is changed the process no longer has
        // the right to do so. If either step fails the report stays empty, and the comparison in
        // the test fails instead of passing with root's view.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const std::vector<ProcessEntry> processes = systemOs().walkProcesses();
            for (const auto& [processId, ownPath] : targets) {
                const std::optional<ProcessEntry> entry = entryOf(processes, processId);
                const QString seen = entry ? entry->exeFile : QStringLiteral("<not listed>");
                const std::uint64_t started = entry ? entry->startTime : 0;
                // Ending is tried twice, with the name this user sees and with the full path only
                // the owner's side knows. Both must be refused, so knowing the right path does not
                // help.
                const bool refusedAsSeen = systemOs().endProcess(processId, seen, started) == EndProcessResult::Refused;
                const bool refusedAsOwn =
                    systemOs().endProcess(processId, ownPath, started) == EndProcessResult::Refused;
                report += seen.toUtf8() + '\n' + (refusedAsSeen && refusedAsOwn ? "refused" : "ending") + '\n';
            }
        }
        // The child then leaves through _exit, which runs no destructors. A normal exit from the
        // test would let the child remove the fixture's folder and end the sleepers that the
        // parent still uses.
        [[maybe_unused]] ssize_t written = ::write(pipe[1], report.constData(), static_cast<size_t>(report.size()));
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray report;
    char buffer[4096];
    ssize_t got;
    // Reading ends at 0, which comes once every writing end is closed. The parent therefore closed
    // its own before this loop; with it open the loop would wait for ever.
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, got);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    QByteArrayList lines = report.split('\n');
    // The report ends with a line feed, so the split leaves an empty last element. An empty report
    // also splits into one empty element, which makes the returned list empty.
    lines.removeLast();
    return lines;
}

// The long name has 36 bytes, more than the kernel's short name can hold, so the full one has to
// come from somewhere other than the stat record.
TEST_F(ProcessServices, AnotherUsersProcessIsListedByNameAndNotOursToEnd) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const QString shortName = QStringLiteral("tv-sleeper");
    const QString longName = QStringLiteral("a-sleeper-whose-name-the-kernel-cuts");
    Child shortChild(sleeperNamed(shortName));
    Child longChild(sleeperNamed(longName));
    ASSERT_TRUE(shortChild.started() && longChild.started());

    const QByteArrayList view =
        anotherUsersView({{shortChild.id(), path(shortName)}, {longChild.id(), path(longName)}});
    // A bare name, never a path made up from it; the whole name, not the kernel's 15 bytes.
    const QByteArrayList expected{shortName.toUtf8(), "refused", longName.toUtf8(), "refused"};
    EXPECT_EQ(view, expected);
    // Both sleepers must have survived the four attempts; a reported refusal alone would not show
    // that no signal was sent.
    EXPECT_TRUE(shortChild.running() && longChild.running());
}

} // namespace
} // namespace tarvonel::platform
