// Files the user protects stay protected, and another user cannot turn the program against them:
// each side runs as its own user (root prepares), the program's side through a helper program.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <pwd.h>

#include "eventlog/LogMessages.h"
#include "support/AsUser.h"
#include "updater/UpdaterFiles.h"

// Global like the Qt types it prints, because GoogleTest finds PrintTo through the argument's own
// namespace. Inside tarvonel it would not be found, and a failed comparison would show the value
// in a generic form.
static void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << list.join(", ").toStdString();
}

namespace tarvonel {
namespace {

using namespace as_user;
using updater_test::entries;
using updater_test::readFile;

const QString kActor = QStringLiteral(TARVONEL_FILE_ACTOR);

// The commands under test run in separate processes under a chosen uid, while the test itself
// prepares and inspects the files as root. What a command prints is compared with the expected
// text and the files are then looked at directly, so a wrong answer and a wrong effect show up
// separately.
class FileProtection : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty string means the tests can run here; any other text becomes the reason for the
        // skip. GTEST_SKIP returns from SetUp at once, and the test body does not run.
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(folders.ok());
        // Set by hand so that the expected modes do not depend on who started the tests: a report
        // created with 0666 loses the bits 022 and gets 0644.
        previousMask = ::umask(022);
        source = folders.make(folders.user("source.exe"), "the new version");
    }
    void TearDown() override { ::umask(previousMask); }

    // What the program, run by the user, says of one command.
    QByteArray act(const QStringList& command) const { return run(kUser, kActor, command); }

    SharedFolders folders;
    QString source;
    // TearDown also runs after a skip, before SetUp has stored anything here, so the member needs
    // a value of its own to hand to umask.
    mode_t previousMask = 022;
};

// The victim's file lives in the user's own folder; the link waits in the shared one, made by the
// other user (planted), by the user, or by root.
TEST_F(FileProtection, LinkInASharedFolderIsFollowedOnlyWhenItIsTheUsersOrRoots) {
    const QByteArray precious = "the user's precious file\n";
    const QString link = folders.shared("report.txt");
    // Error 13 is EACCES on Linux. The update pass logs a failed copy instead of giving an error
    // number, so its expected text is built with the program's own message functions and follows
    // any change of wording.
    const struct {
        const char* what;
        QStringList command;
        QByteArray refused; // what the program says when the link is not followed
        QByteArray followed;
        // False for the command that reads: there a followed link must leave the victim unchanged
        // too.
        bool writes = true;
    } commands[] = {
        {"update pass",
         {"update", source, link},
         "log" + logText::copyFailed(source, link).toUtf8(),
         "log" + logText::copied(source, link).toUtf8()},
        {"copy", {"copy", source, link}, "error 13", "ok"},
        {"report or export", {"write", link, "report"}, "error 13", "ok"},
        {"settings file", {"write-private", link, "[Safe]"}, "error 13", "ok"},
        {"settings saved at close", {"save-settings", link}, "error 13", "ok"},
        {"log appended", {"append", link, "line"}, "error 13", "ok"},
        {"settings read at start", {"read", link}, "error 13", "ok " + precious.trimmed(), false},
    };
    const struct {
        const char* what;
        uid_t owner;
        bool followed;
    } owners[] = {{"planted by another user", kOtherUser, false}, {"the user's own", kUser, true}, {"root's", 0, true}};
    for (const auto& command : commands) {
        for (const auto& owner : owners) {
            SCOPED_TRACE(std::string(command.what) + ", link " + owner.what);
            const QString victim = folders.make(folders.user("precious.txt"), precious);
            // The victim is made after the source, so without this its time would not be the
            // earlier one.
            ASSERT_TRUE(updater_test::setModifiedAt(victim, 1577836800)); // older than the source
            // Removes the link, not the file it points to. The previous pass leaves its link in
            // place, and one with another owner cannot be made under a name already taken.
            QFile::remove(link);
            ASSERT_TRUE(folders.link(victim, link, owner.owner));

            EXPECT_EQ(act(command.command), owner.followed ? command.followed : command.refused);
            // Checks both directions: the content must change when a writing command follows the
            // link, and must not change otherwise. For the user's own link, "copy" gives true &&
            // true, so the victim has to differ; "read" gives true && false, so it has to be the
            // same, as it is for a planted link.
            EXPECT_EQ(readFile(victim) == precious, !(owner.followed && command.writes));
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim) << "the link itself stays";
            // A temporary file left beside the link or beside the victim would show up in these
            // two lists as an extra name.
            EXPECT_EQ(entries(folders.shared()), QStringList{"report.txt"});
            EXPECT_EQ(entries(folders.user()), (QStringList{"precious.txt", "source.exe"}));
        }
    }
}

// Each case prepares its target as root and gives the command the user runs.
TEST_F(FileProtection, FilesTheUserProtectsStayAsTheyAre) {
    const QByteArray old = "[Other]\r\nKey=kept\r\n";
    const QString target = folders.user("target");
    const QString locked = folders.user("locked");
    const struct {
        const char* what;
        mode_t mode;
        QStringList command;
        QByteArray said;
    } cases[] = {
        {"read-only destination: a failed copy",
         0444,
         {"update", source, target},
         "log" + logText::copyFailed(source, target).toUtf8()},
        {"read-only destination copied over", 0444, {"copy", source, target}, "error 13"},
        {"read-only report or export", 0444, {"write", target, "new"}, "error 13"},
        {"read-only settings file", 0444, {"write-private", target, "new"}, "error 13"},
        {"read-only settings file at close", 0444, {"save-settings", target}, "error 13"},
        {"unreadable settings file at close: never rebuilt from defaults", 0, {"save-settings", target}, "error 13"},
        {"unreadable settings file read", 0, {"read", target}, "error 13"},
        {"writable destination in a folder the user may not write",
         0644,
         {"copy", source, locked + "/target"},
         "error 13"},
        {"writable report in a folder the user may not write", 0644, {"write", locked + "/target", "new"}, "error 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // mkpath also succeeds when the folder is still there from the previous case.
        ASSERT_TRUE(QDir(folders.user()).mkpath("locked"));
        ASSERT_TRUE(giveTo(locked, kUser) && setMode(locked, 0755));
        // contains compares whole arguments, so a case that names locked/target puts its file
        // there, and the others use the target in the user's own folder.
        const QString file = c.command.contains(locked + "/target") ? locked + "/target" : target;
        // The user owns the file and could change its mode, so a refusal for a read-only file
        // shows that the program respects the mode, not that the user lacks the means.
        ASSERT_FALSE(folders.make(file, old, kUser, c.mode).isEmpty());
        ASSERT_TRUE(updater_test::setModifiedAt(file, 1577836800)); // older than the source
        // Set last, once the file is in place and dated. With 0555 the user can still enter and
        // list the folder, but can add, rename or remove nothing in it, so even a 0644 file there
        // cannot be replaced by a new one.
        ASSERT_TRUE(setMode(locked, 0555));
        const QStringList before = entries(folders.user());
        const QStringList lockedBefore = entries(locked);

        EXPECT_EQ(act(c.command), c.said);
        // Root reads the file here, so the case with mode 0 can be compared as well.
        EXPECT_EQ(readFile(file), old);
        EXPECT_EQ(modeOf(file), c.mode);
        EXPECT_EQ(entries(folders.user()), before);
        EXPECT_EQ(entries(locked), lockedBefore);
        // The next case may want another mode or the other place, so the file goes away and the
        // folder is opened again.
        ASSERT_TRUE(setMode(locked, 0755) && QFile::remove(file));
    }
}

// Linux refuses to open a program for writing while it runs (ETXTBSY), so the update has to put a
// new file under the old name. The running process keeps the old file, which lives on without a
// name until the process ends.
TEST_F(FileProtection, RunningProgramOfTheUserIsStillReplaced) {
    const QString program = folders.user("running");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), program));
    ASSERT_TRUE(giveTo(program, kUser) && setMode(program, 0755));
    ASSERT_TRUE(updater_test::setModifiedAt(program, 1577836800)); // older than the source
    QProcess running;
    running.start(setprivProgram(), setprivArguments(kUser, program, {}));
    // waitForStarted tells only that setpriv has started. The first output comes from the program
    // it then executes, so waiting for it makes sure the file is really in use before the update.
    ASSERT_TRUE(running.waitForStarted(10000) && running.waitForReadyRead(10000));

    EXPECT_EQ(act({"update", source, program}), "log" + logText::copied(source, program).toUtf8());
    EXPECT_EQ(readFile(program), "the new version");
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished(10000);
}

TEST_F(FileProtection, SettingsFileIsTheUsersAloneAndReportsFollowTheUmask) {
    const struct {
        const char* what;
        // A function of the path, because the table is built before the loop chooses the file
        // name.
        std::function<QStringList(const QString&)> command;
        int existingMode; // -1: no file yet
        mode_t expected;
    } cases[] = {
        {"new settings file",
         [](const QString& path) {
             return QStringList{"save-settings", path};
         },
         -1, 0600},
        {"settings file others could read",
         [](const QString& path) {
             return QStringList{"save-settings", path};
         },
         0644, 0600},
        {"settings file kept stricter",
         [](const QString& path) {
             return QStringList{"write-private", path, "x"};
         },
         0600, 0600},
        {"new report",
         [](const QString& path) {
             return QStringList{"write", path, "x"};
         },
         -1, 0644},
        {"report keeps its mode",
         [](const QString& path) {
             return QStringList{"write", path, "x"};
         },
         0604, 0604},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = folders.user("PROC.INI");
        QFile::remove(file);
        if (c.existingMode >= 0) {
            // Given to the user, since the command runs as that user and has to replace the file.
            ASSERT_FALSE(folders.make(file, "[Process]\r\n", kUser, mode_t(c.existingMode)).isEmpty());
        }
        EXPECT_EQ(act(c.command(file)), "ok");
        // Under the mask 022 a new report gets 0644, so finding 0604 after a write shows that the
        // old mode was carried over. For settings the old mode does not count: 0644 becomes 0600.
        EXPECT_EQ(modeOf(file), c.expected);
    }
}

// A file without any write permission is read-only for root too: the program run by root leaves
// it as it is, as a copy on the system the program comes from would.
TEST_F(FileProtection, ReadOnlyFileStaysReadOnlyWhenRootRunsTheProgram) {
    const QByteArray old = "[Other]\r\nKey=kept\r\n";
    const QString target = folders.user("target");
    const struct {
        const char* what;
        QStringList command;
        QByteArray said;
    } commands[] = {
        {"update pass", {"update", source, target}, "log" + logText::copyFailed(source, target).toUtf8()},
        {"copy", {"copy", source, target}, "error 13"},
        {"report or export", {"write", target, "new"}, "error 13"},
        {"settings file", {"write-private", target, "new"}, "error 13"},
        {"settings saved at close", {"save-settings", target}, "error 13"},
        {"log appended", {"append", target, "line"}, "error 13"},
    };
    // uid_t(0) gives both entries one type, which the braced list needs. Root's own file is tried
    // too, so that ownership is seen to make no difference.
    for (const uid_t owner : {kUser, uid_t(0)}) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.what) + (owner == 0 ? ", root's file" : ", the user's file"));
            ASSERT_FALSE(folders.make(target, old, owner, 0444).isEmpty());
            ASSERT_TRUE(updater_test::setModifiedAt(target, 1577836800)); // older than the source
            const QStringList before = entries(folders.user());

            // Uses run with uid 0, because act is bound to kUser. Mode bits do not stop root from
            // opening a file for writing, so error 13 has to come from a look at the mode itself.
            EXPECT_EQ(run(0, kActor, c.command), c.said);
            EXPECT_EQ(readFile(target), old);
            EXPECT_EQ(modeOf(target), mode_t(0444));
            EXPECT_EQ(entries(folders.user()), before);
            ASSERT_TRUE(QFile::remove(target));
        }
    }
}

// Without a runtime folder the lock's folder in the shared temporary folder can be made first by
// another user, as a folder, a link or a file: the user's copies of the program then share a lock
// in the user's state folder instead, and nothing of the other user's is touched.
TEST_F(FileProtection, LockFolderMadeFirstByAnotherUserMovesTheLockToTheStateFolder) {
    const QString name = QStringLiteral("Ravelint_process");
    // Has to be the name the program would pick for this user, or the planted entry would be in
    // nobody's way. For uid 1000 it would be Ravelint_process-1000.
    const QString planted = folders.shared(name + "-" + QString::number(kUser));
    const QString othersFolder = folders.shared("others");
    // With 0777 the user may write here, so a lock made through the planted link would succeed and
    // be noticed in the list of this folder.
    ASSERT_EQ(run(kOtherUser, "/bin/mkdir", {"-m", "0777", othersFolder}), "");
    const struct {
        const char* what;
        QStringList command; // run by the other user
    } plants[] = {
        {"a folder of the other user's", {"/bin/mkdir", "-m", "0700", planted}},
        {"a folder everyone may write", {"/bin/mkdir", "-m", "0777", planted}},
        {"a link to the other user's folder", {"/bin/ln", "-s", othersFolder, planted}},
        {"a file", {"/usr/bin/touch", planted}},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These three settings steer the program: no runtime folder, a temporary folder where the
    // planted entry waits, and a state folder the test can list.
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", folders.shared());
    environment.insert("XDG_STATE_HOME", folders.user("state"));
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        // A lock file left from the previous plant would otherwise satisfy the check below.
        QDir(folders.user("state")).removeRecursively();
        ASSERT_EQ(run(kOtherUser, plant.command.first(), plant.command.mid(1)), "");
        const QStringList othersBefore = entries(othersFolder);

        EXPECT_EQ(run(kUser, kActor, {"lock", name}, {std::nullopt, environment, {}}), "ok held none")
            << "a second copy would run beside the first";
        EXPECT_EQ(entries(folders.user("state/tarvonel")), QStringList{name + ".lock"});
        EXPECT_EQ(entries(othersFolder), othersBefore);
        // isDir follows links, so a link to a folder is ruled out separately; the folder it leads
        // to was compared just above.
        if (QFileInfo(planted).isDir() && !QFileInfo(planted).isSymLink()) {
            EXPECT_TRUE(entries(planted).isEmpty());
        }
        // unlink takes away a file or the link itself; on a real folder it fails and
        // removeRecursively takes over. The order matters, because removeRecursively through the
        // link would empty the folder behind it.
        ASSERT_EQ(::unlink(QFile::encodeName(planted).constData()) == 0 || QDir(planted).removeRecursively(), true);
    }
}

// Without HOME, the user's folders are under the account's home folder, never under "/".
TEST_F(FileProtection, WithoutHomeTheUsersFoldersAreUnderTheAccountsHome) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(variable));
    for (const uid_t user : {kOtherUser, uid_t(0)}) {
        // getpwuid returns storage that a later call may overwrite, so the home folder is copied
        // out at once and the pointer is not kept for the next user.
        const passwd* account = ::getpwuid(user);
        ASSERT_NE(account, nullptr);
        // Cleaned because an account's entry may end in a slash: /home/x/ becomes /home/x, and the
        // expected answer is then "ok /home/x/.config /home/x/.local/state".
        const QByteArray home = QFile::encodeName(QDir::cleanPath(QFile::decodeName(account->pw_dir)));
        SCOPED_TRACE(home.toStdString());
        EXPECT_EQ(run(user, kActor, {"folders"}, {std::nullopt, environment, {}}),
                  "ok " + home + "/.config " + home + "/.local/state");
    }
}

} // namespace
} // namespace tarvonel
