#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>

#include "platform/Os.h"
#include "updater/UpdateList.h"
#include "updater/UpdatePass.h"
#include "updater/UpdaterFiles.h"

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << "\n  " << list.join("\n  ").toStdString() << "\n";
}

namespace tarvonel {
namespace {

using namespace updater_test;
namespace t = updateText;

// Plays the window: records, in one sequence, every line, box and run the pass asks for.
class RecordingHost : public UpdatePassHost {
public:
    bool remind = false;
    bool run = false;
    int executeResult = 42;
    std::deque<bool> answers;                       // for the questions, Yes = true
    std::function<bool(const QString&)> logRefuses; // the log cannot take this line
    std::function<void()> whileBoxOpen;             // what happens while a box waits
    bool closing = false;
    QStringList events;

    bool remindBeforeOverwrite() const override { return remind; }
    bool runAfterCopy() const override { return run; }
    bool ask(const QString& text, const QString& caption) override {
        events << "ask " + caption + ": " + text;
        if (whileBoxOpen)
            whileBoxOpen();
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    void showError(const QString& text, const QString& caption) override {
        events << "box " + caption + ": " + text;
        if (whileBoxOpen)
            whileBoxOpen();
    }
    int executeFile(const QString& path) override {
        events << "run " + path;
        return executeResult;
    }
    void log(const QString& message) override {
        if (logRefuses && logRefuses(message))
            throw std::runtime_error("log refused");
        events << "log" + message;
    }
    bool windowClosing() const override { return closing; }
};

class UpdatePass : public ::testing::Test {
protected:
    // A file with its own content and a modification time `age` seconds before a fixed moment.
    QString file(const QString& name, int age, const QByteArray& content = {}) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeFile(path, content.isEmpty() ? name.toUtf8() : content));
        EXPECT_TRUE(setModifiedAt(path, now - age));
        return path;
    }
    QString makeFolder(const QString& name) {
        EXPECT_TRUE(QDir(folder.path()).mkpath(name));
        return folder.filePath(name);
    }
    void addRow(const QString& source, const QString& destination) {
        list.append(UpdateEntry{source, destination, source, {}});
    }
    UpdatePassEnd pass() { return runUpdatePass(os, list, host); }

    QTemporaryDir folder;
    platform::Os& os = platform::systemOs();
    UpdateList list;
    RecordingHost host;
    const time_t now = localInstant(2024, 3, 15, 13, 45, 30);
    const QByteArray big = QByteArray(256 * 1024, 'b'); // larger than the file-size limit below
};

TEST_F(UpdatePass, NewerFilesAreCopiedOnceAndTheRestLeftAlone) {
    const QString newer = file("newer.exe", 10), older = file("older.exe", 600), same = file("same.exe", 100);
    const QString d1 = file("d1.exe", 100), d2 = file("d2.exe", 100), d3 = file("d3.exe", 100);
    addRow(newer, d1);
    addRow(older, d2);
    addRow(same, d3);
    addRow(newer, folder.filePath("missing.exe")); // neither both files nor a folder

    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_EQ(host.events, QStringList{"log" + t::copied(newer, d1)});
    EXPECT_EQ(readFile(d1), "newer.exe");
    EXPECT_EQ(modifiedOf(d1).tv_sec, modifiedOf(newer).tv_sec);
    EXPECT_EQ(readFile(d2), "d2.exe");

    // Both now carry the same date: the next pass does nothing.
    host.events.clear();
    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_TRUE(host.events.isEmpty()) << host.events.join('\n').toStdString();
}

// In files the copy is run after a successful copy only; in folders after every copy.
TEST_F(UpdatePass, RunAfterCopyingFollowsTheCopyInFilesAndEveryCopyInFolders) {
    const QString good = file("good.exe", 10), large = file("large.exe", 10, big);
    const QString fileTarget = file("target.exe", 100), failingTarget = file("failing.exe", 100);
    const QString goodFolder = makeFolder("good"), largeFolder = makeFolder("large"), emptyFolder = makeFolder("none");
    const QString missing = folder.filePath("missing.exe");
    addRow(good, fileTarget);
    addRow(large, failingTarget);
    addRow(good, goodFolder);
    addRow(large, largeFolder);
    addRow(missing, emptyFolder);
    host.run = true;

    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    }
    const QStringList expected{
        "log" + t::copied(good, fileTarget),
        "run " + fileTarget,
        "log" + t::ran(fileTarget),
        "log" + t::copyFailed(large, failingTarget),
        "log" + t::copied(good, goodFolder), // the line names the folder, the run the file in it
        "run " + goodFolder + "/good.exe",
        "log" + t::ran(goodFolder + "/good.exe"),
        "log" + t::copyFailed(large, largeFolder),
        "run " + largeFolder + "/large.exe",
        "log" + t::ran(largeFolder + "/large.exe"),
        "log" + t::copyFailed(missing, emptyFolder),
        "run " + emptyFolder + "/missing.exe",
        "log" + t::ran(emptyFolder + "/missing.exe"),
    };
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(readFile(failingTarget), "failing.exe");
    EXPECT_EQ(entries(largeFolder), QStringList()); // no temporary file left behind
    // Every folder row now names the file in its folder, copied or not.
    EXPECT_EQ(list.at(2).destination, goodFolder + "/good.exe");
    EXPECT_EQ(list.at(3).destination, largeFolder + "/large.exe");
    EXPECT_EQ(list.at(4).destination, emptyFolder + "/missing.exe");
    EXPECT_EQ(list.at(1).destination, failingTarget);
}

TEST_F(UpdatePass, FailedRunIsShownOnlyWithTheReminderAndInFoldersLoggedOnlyThen) {
    for (bool remind : {true, false}) {
        QTemporaryDir round;
        const QString source = round.filePath("app.exe"), target = round.filePath("old.exe");
        ASSERT_TRUE(writeFile(source, "new") && setModifiedAt(source, now));
        ASSERT_TRUE(writeFile(target, "old") && setModifiedAt(target, now - 100));
        ASSERT_TRUE(QDir(round.path()).mkdir("into"));
        list.clear();
        addRow(source, target);
        addRow(source, round.filePath("into"));
        host = RecordingHost();
        host.remind = remind;
        host.answers = {true};
        host.run = true;
        host.executeResult = 2;

        EXPECT_EQ(pass(), UpdatePassEnd::Completed);
        const QString inFolder = round.filePath("into") + "/app.exe";
        QStringList expected{"ask 注意: " + t::question(target),
                             "log" + t::copied(source, target),
                             "run " + target,
                             "box 错误: 打开文件失败!",
                             "log" + t::openFailed(target),
                             "log" + t::copied(source, round.filePath("into")),
                             "run " + inFolder,
                             "box 错误: 打开文件失败!",
                             "log" + t::openFailed(inFolder)};
        if (!remind)
            expected = QStringList{"log" + t::copied(source, target), "run " + target, "log" + t::openFailed(target),
                                   "log" + t::copied(source, round.filePath("into")), "run " + inFolder};
        EXPECT_EQ(host.events, expected) << "remind " << remind;
    }
}

TEST_F(UpdatePass, DeclinedOverwriteIsLoggedAndAskedAgainNextPass) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100);
    addRow(source, target);
    host.remind = true;
    host.answers = {false, false, true};

    for (int round = 0; round < 2; ++round) {
        host.events.clear();
        EXPECT_EQ(pass(), UpdatePassEnd::Completed);
        EXPECT_EQ(host.events,
                  (QStringList{"ask 注意: 文件 " + target + " 已存在,要覆盖吗?", "log 用户取消文件拷贝..."}));
        EXPECT_EQ(readFile(target), "old.exe");
    }
    host.events.clear();
    pass();
    EXPECT_EQ(host.events, (QStringList{"ask 注意: " + t::question(target), "log" + t::copied(source, target)}));
    EXPECT_EQ(readFile(target), "app.exe");
}

// An error inside the copy step (its line cannot be written) gives the box and the failure line,
// and the copy is not run; the pass goes on with the next row.
TEST_F(UpdatePass, ErrorInTheCopyStepIsReportedAndThePassGoesOn) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100);
    const QString second = file("second.exe", 100);
    addRow(source, target);
    addRow(source, second);
    host.remind = true;
    host.run = true;
    host.answers = {true, true};
    host.logRefuses = [&](const QString& line) { return line == t::copied(source, target); };

    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_EQ(host.events, (QStringList{"ask 注意: " + t::question(target), "box 错误: 拷贝文件失败!",
                                        "log" + t::copyFailed(source, target), "ask 注意: " + t::question(second),
                                        "log" + t::copied(source, second), "run " + second, "log" + t::ran(second)}));
}

// Lines outside the guarded steps end the pass when they cannot be written: the rows after it
// are skipped and the error reaches the caller (which then leaves the timer off).
TEST_F(UpdatePass, UnwritableLineOutsideTheGuardedStepsEndsThePass) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100), later = file("later.exe", 100);
    addRow(source, target);
    addRow(source, later);

    host.remind = true;
    host.answers = {false};
    host.logRefuses = [](const QString& line) { return line == t::userCancelled; };
    EXPECT_THROW(pass(), std::runtime_error);
    EXPECT_EQ(host.events, QStringList{"ask 注意: " + t::question(target)});
    EXPECT_EQ(readFile(later), "later.exe");

    // The failure line of an error being handled.
    host = RecordingHost();
    host.logRefuses = [](const QString& line) { return line.startsWith(" 拷贝文件"); };
    EXPECT_THROW(pass(), std::runtime_error);
    EXPECT_EQ(readFile(target), "app.exe"); // the copy itself was done
    EXPECT_EQ(readFile(later), "later.exe");
}

TEST_F(UpdatePass, ErrorInAFolderRowEndsOnlyThatRowSilently) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100);
    const QString into = makeFolder("into");
    addRow(source, into);
    addRow(source, target);
    host.remind = true;
    host.answers = {true};
    host.logRefuses = [&](const QString& line) { return line.contains(into); };

    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_EQ(host.events, (QStringList{"ask 注意: " + t::question(target), "log" + t::copied(source, target)}));
    EXPECT_EQ(list.at(0).destination, into); // the turn ended before the row was rewritten
}

TEST_F(UpdatePass, WindowClosingWhileABoxIsOpenStopsEverything) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100), later = file("later.exe", 100);
    const QString into = makeFolder("into");
    addRow(source, target);
    addRow(source, into);
    addRow(source, later);
    host.remind = true;
    host.answers = {true};
    host.whileBoxOpen = [&] { host.closing = true; };

    EXPECT_EQ(pass(), UpdatePassEnd::Abandoned);
    EXPECT_EQ(host.events, QStringList{"ask 注意: " + t::question(target)});
    EXPECT_EQ(readFile(target), "old.exe");
    EXPECT_EQ(list.at(1).destination, into);
    EXPECT_EQ(entries(into), QStringList());

    // The same after the box of a failed run, in a folder row.
    host = RecordingHost();
    host.remind = true;
    host.run = true;
    host.executeResult = 2;
    list.clear();
    addRow(source, into);
    addRow(source, later);
    host.answers = {true};
    host.whileBoxOpen = [&] { host.closing = true; };
    EXPECT_EQ(pass(), UpdatePassEnd::Abandoned);
    EXPECT_EQ(host.events,
              (QStringList{"log" + t::copied(source, into), "run " + into + "/app.exe", "box 错误: 打开文件失败!"}));
    EXPECT_EQ(readFile(later), "later.exe");

    // A tick after the close began does nothing at all.
    host.events.clear();
    EXPECT_EQ(pass(), UpdatePassEnd::Abandoned);
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(UpdatePass, EmptyListCompletes) {
    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_TRUE(host.events.isEmpty());
}

} // namespace
} // namespace tarvonel
