// A process can give itself any name and any arguments. It is listed, ended and deleted by what it
// runs: end-and-delete removes the process's own file, never one it only names.
#include "platform/Os.h"
#include "support/AsUser.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace tarvonel::platform {
namespace {

using child_process::Child;

std::optional<QString> listedExeFile(std::uint32_t processId) {
    for (const ProcessEntry& entry : systemOs().walkProcesses())
        if (entry.processId == processId)
            return entry.exeFile;
    return std::nullopt;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class Disguise : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(as_user::setMode(dir_.path(), 0755)); // the other user runs a program from here
        ASSERT_TRUE(QDir(folder()).mkdir("victims"));
    }
    QString folder() const { return QFileInfo(dir_.path()).canonicalFilePath(); }
    QString path(const QString& name) const { return folder() + '/' + name; }
    QString make(const QString& name, const QByteArray& bytes, mode_t mode) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        EXPECT_TRUE(as_user::setMode(path(name), mode));
        return path(name);
    }
    QString copyOf(const QString& program, const QString& name) const {
        EXPECT_TRUE(QFile::copy(program, path(name)));
        EXPECT_TRUE(as_user::setMode(path(name), 0755));
        return path(name);
    }
    static bool isFile(const std::optional<FileIdentity>& identity, const QString& path) {
        const std::optional<FileIdentity> file = systemOs().fileIdentity(path);
        return identity && file && identity->sameFileAs(*file);
    }

    Os& os_ = systemOs();

private:
    QTemporaryDir dir_;
};

// Files of the user that a program of another user names itself after. None of them could have
// started it: the kernel runs a script only through its "#!" line, for the interpreter it names.
TEST_F(Disguise, AnotherUsersProgramNamedAfterAFileIsListedUnderItsOwnExecutable) {
    if (const QString why = as_user::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString disguise = copyOf(QStringLiteral(TARVONEL_DISGUISE), "disguise");
    const struct {
        const char* what;
        const char* name;
        QByteArray bytes;
        mode_t mode;
    } victims[] = {
        {"a plain file", "victims/precious.txt", "the user's own words\n", 0644},
        {"a script for another interpreter", "victims/tool.sh", "#!/bin/sh\necho tool\n", 0755},
        {"a file naming that program that nobody may run", "victims/notes", "#!" + QFile::encodeName(disguise), 0644},
    };
    for (const auto& v : victims) {
        SCOPED_TRACE(v.what);
        const QString victim = make(v.name, v.bytes, v.mode);
        Child child(as_user::setprivProgram(), as_user::setprivArguments(as_user::kOtherUser, disguise, {victim}));
        ASSERT_TRUE(child.started());

        EXPECT_EQ(listedExeFile(child.id()), disguise);
        // Its own user sees the same.
        EXPECT_EQ(as_user::run(as_user::kOtherUser, QStringLiteral(TARVONEL_FILE_ACTOR),
                               {"listed", QString::number(child.id())}),
                  "ok " + QFile::encodeName(disguise));
        EXPECT_EQ(os_.runningFile(child.id(), victim), std::nullopt);
        // The start time is right: only the disguised path refuses it.
        std::uint64_t startTime = 0;
        for (const ProcessEntry& entry : os_.walkProcesses())
            if (entry.processId == child.id())
                startTime = entry.startTime;
        EXPECT_EQ(os_.endProcess(child.id(), victim, startTime), EndProcessResult::Refused);
        const std::optional<FileIdentity> running = os_.runningFile(child.id(), disguise);
        EXPECT_TRUE(isFile(running, disguise));
        ASSERT_TRUE(running);
        EXPECT_FALSE(os_.deleteFile(victim, *running));
        EXPECT_EQ(readFile(victim), v.bytes);
        EXPECT_TRUE(child.running());
    }
}

// Another user's shell reads its commands from its input ("sh -s"), named after the user's script
// through a link and handed the script's path as an argument: the script names that shell in its
// "#!" line, yet the shell never opened it. Listed as the shell it is; the script is not its file,
// however the program is run (root here).
TEST_F(Disguise, AnotherUsersShellReadingItsInputIsTheShellNotTheScriptItNames) {
    if (const QString why = as_user::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    const QString victim = make("victims/tool.sh", "#!/bin/sh\necho tool\n", 0755);
    ASSERT_TRUE(as_user::giveTo(victim, as_user::kUser));
    ASSERT_TRUE(QDir(folder()).mkdir("other") && as_user::giveTo(path("other"), as_user::kOtherUser));
    ASSERT_EQ(as_user::run(as_user::kOtherUser, "/bin/ln", {"-s", "/bin/sh", path("other/tool.sh")}), "");
    Child child(as_user::setprivProgram(),
                as_user::setprivArguments(as_user::kOtherUser, path("other/tool.sh"), {"-s", victim}), {},
                "echo ready\nread line\n");
    ASSERT_TRUE(child.started());

    EXPECT_EQ(listedExeFile(child.id()), shell);
    EXPECT_EQ(os_.runningFile(child.id(), victim), std::nullopt);
    const std::optional<FileIdentity> running = os_.runningFile(child.id(), shell);
    EXPECT_TRUE(isFile(running, shell));
    ASSERT_TRUE(running);
    EXPECT_FALSE(os_.deleteFile(victim, *running));
    EXPECT_EQ(readFile(victim), "#!/bin/sh\necho tool\n");
    EXPECT_TRUE(child.running());
}

// A script of the user's own whose interpreter read it and closed it (as Python does; here a copy
// of the sleeper is the interpreter): listed under the script, so a monitor row naming it sees it
// running, yet not deleted with it, since the process holds nothing of the file.
TEST_F(Disguise, AScriptItsInterpreterClosedIsListedButNeverDeleted) {
    const QString interpreter = copyOf(QStringLiteral(TARVONEL_SLEEPER), "interpreter");
    const QByteArray bytes = "#!" + QFile::encodeName(interpreter) + "\nthe program\n";
    const QString script = make("closed.py", bytes, 0755);
    Child child(script);
    ASSERT_TRUE(child.started());

    EXPECT_EQ(listedExeFile(child.id()), script);
    EXPECT_EQ(os_.runningFile(child.id(), script), std::nullopt) << "end-and-delete would delete it";
    EXPECT_EQ(readFile(script), bytes);
}

// The user's own shell, started under a script's name through a link and handed a file of that
// name without a "#!" line: the shell runs it, but the kernel could not have.
TEST_F(Disguise, ShellHandedAFileWithoutAHashBangLineIsTheShell) {
    const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    ASSERT_TRUE(QFile::link(shell, path("job.sh")));
    const QString victim = make("victims/job.sh", "echo ready\nread line\n", 0755);
    Child child(path("job.sh"), {victim});
    ASSERT_TRUE(child.started());

    EXPECT_EQ(listedExeFile(child.id()), shell);
    EXPECT_EQ(os_.runningFile(child.id(), victim), std::nullopt);
    EXPECT_TRUE(isFile(os_.runningFile(child.id(), shell), shell));
}

// Deleting takes the very file the process runs, checked on the file found at the path.
TEST_F(Disguise, DeleteRemovesOnlyTheFileTheProcessRuns) {
    const QString program = copyOf(QStringLiteral(TARVONEL_SLEEPER), "program");
    const QString script = make("script.sh", "#!/bin/sh\necho ready\nread line\n", 0755);
    const QString replaced = copyOf(QStringLiteral(TARVONEL_SLEEPER), "replaced");
    Child programChild(program);
    Child scriptChild(script);
    Child replacedChild(replaced);
    ASSERT_TRUE(programChild.started() && scriptChild.started() && replacedChild.started());
    const QString newer = copyOf(QStringLiteral(TARVONEL_SLEEPER), "newer");
    ASSERT_EQ(::rename(QFile::encodeName(newer).constData(), QFile::encodeName(replaced).constData()), 0);
    const QString other = make("other", "another file", 0644);
    ASSERT_TRUE(QFile::link(program, path("link-to-program")));

    const std::optional<FileIdentity> programFile = os_.runningFile(programChild.id(), program);
    const std::optional<FileIdentity> scriptFile = os_.runningFile(scriptChild.id(), script);
    const std::optional<FileIdentity> replacedFile = os_.runningFile(replacedChild.id(), replaced);
    EXPECT_TRUE(isFile(programFile, program));
    EXPECT_TRUE(isFile(scriptFile, script));
    ASSERT_TRUE(programFile && scriptFile && replacedFile);
    EXPECT_EQ(os_.runningFile(programChild.id(), script), std::nullopt) << "another process's row";

    const struct {
        const char* what;
        QString path;
        FileIdentity expected;
        bool deleted;
    } cases[] = {
        {"another file under the path", other, *programFile, false},
        {"a link to the program", path("link-to-program"), *programFile, false},
        {"a program replaced since it started", replaced, *replacedFile, false},
        {"a relative path", "program", *programFile, false},
        {"the program", program, *programFile, true},
        {"the script", script, *scriptFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(os_.deleteFile(c.path, c.expected), c.deleted);
        const QString onDisk = QDir(folder()).absoluteFilePath(c.path);
        EXPECT_EQ(QFileInfo::exists(onDisk) || QFileInfo(onDisk).isSymLink(), !c.deleted);
    }
}

} // namespace
} // namespace tarvonel::platform
