#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "eventlog/LogMessages.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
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
    EXPECT_EQ(host.events, QStringList{"log" + logText::copied(newer, d1)});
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
        "log" + logText::copied(good, fileTarget),
        "run " + fileTarget,
        "log" + logText::ran(fileTarget),
        "log" + logText::copyFailed(large, failingTarget),
        "log" + logText::copied(good, goodFolder), // the line names the folder, the run the file in it
        "run " + goodFolder + "/good.exe",
        "log" + logText::ran(goodFolder + "/good.exe"),
        "log" + logText::copyFailed(large, largeFolder),
        "run " + largeFolder + "/large.exe",
        "log" + logText::ran(largeFolder + "/large.exe"),
        "log" + logText::copyFailed(missing, emptyFolder),
        "run " + emptyFolder + "/missing.exe",
        "log" + logText::ran(emptyFolder + "/missing.exe"),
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
                             "log" + logText::copied(source, target),
                             "run " + target,
                             "box 错误: 打开文件失败!",
                             "log" + logText::openFailed(target),
                             "log" + logText::copied(source, round.filePath("into")),
                             "run " + inFolder,
                             "box 错误: 打开文件失败!",
                             "log" + logText::openFailed(inFolder)};
        if (!remind)
            expected = QStringList{"log" + logText::copied(source, target), "run " + target,
                                   "log" + logText::openFailed(target),
                                   "log" + logText::copied(source, round.filePath("into")), "run " + inFolder};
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
    EXPECT_EQ(host.events, (QStringList{"ask 注意: " + t::question(target), "log" + logText::copied(source, target)}));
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
    host.logRefuses = [&](const QString& line) { return line == logText::copied(source, target); };

    EXPECT_EQ(pass(), UpdatePassEnd::Completed);
    EXPECT_EQ(host.events,
              (QStringList{"ask 注意: " + t::question(target), "box 错误: 拷贝文件失败!",
                           "log" + logText::copyFailed(source, target), "ask 注意: " + t::question(second),
                           "log" + logText::copied(source, second), "run " + second, "log" + logText::ran(second)}));
}

// Lines outside the guarded steps end the pass when they cannot be written: the rows after it
// are skipped and the error reaches the caller (which then leaves the timer off).
TEST_F(UpdatePass, UnwritableLineOutsideTheGuardedStepsEndsThePass) {
    const QString source = file("app.exe", 10), target = file("old.exe", 100), later = file("later.exe", 100);
    addRow(source, target);
    addRow(source, later);

    host.remind = true;
    host.answers = {false};
    host.logRefuses = [](const QString& line) { return line == logText::copyCancelled(); };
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
    EXPECT_EQ(host.events, (QStringList{"ask 注意: " + t::question(target), "log" + logText::copied(source, target)}));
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
    EXPECT_EQ(host.events, (QStringList{"log" + logText::copied(source, into), "run " + into + "/app.exe",
                                        "box 错误: 打开文件失败!"}));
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

// Copies only when the test says so, as a copier on another thread would: the pass waits meanwhile.
class LaterCopier : public UpdateCopier {
public:
    explicit LaterCopier(platform::Os& os) : os_(os) {}
    std::optional<CopyOutcome> start(const QString& source, const QString& target) override {
        targets << target;
        pending_ = {source, target};
        return std::nullopt;
    }
    CopyOutcome copyNow() { return copyForUpdate(os_, pending_.first, pending_.second); }
    QStringList targets; // every copy asked for

private:
    platform::Os& os_;
    std::pair<QString, QString> pending_;
};

class UpdatePassWithLaterCopies : public UpdatePass {
protected:
    void start() {
        running.onEnded([this](UpdatePassEnd end) { ended = end; });
        running.start();
    }
    // Lets the pending copy happen and the pass go on; true while the pass then waits for another.
    bool copyAndGoOn() {
        EXPECT_TRUE(running.waitingForCopy());
        running.copyEnded(copier.copyNow());
        return running.waitingForCopy();
    }

    LaterCopier copier{os};
    ::tarvonel::UpdatePass running{os, list, host, copier};
    std::optional<UpdatePassEnd> ended;
};

// The pass waits for each copy, touching nothing, and goes on with the same lines in the same
// order as when its copies are done at once: the run after the copy, then the next rows.
TEST_F(UpdatePassWithLaterCopies, PassGoesOnInOrderAfterEachCopy) {
    const QString app = file("app.exe", 10), target = file("target.exe", 100), later = file("later.exe", 100);
    const QString into = makeFolder("into");
    const QString same = file("same.exe", 10);
    addRow(app, target);
    addRow(app, into);
    addRow(app, same); // equal dates: no copy
    addRow(app, later);
    host.run = true;

    start();
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_EQ(readFile(target), "target.exe");
    EXPECT_TRUE(copyAndGoOn());
    EXPECT_EQ(host.events,
              (QStringList{"log" + logText::copied(app, target), "run " + target, "log" + logText::ran(target)}));
    EXPECT_TRUE(copyAndGoOn());
    EXPECT_EQ(list.at(1).destination, into + "/app.exe");
    EXPECT_FALSE(copyAndGoOn());
    EXPECT_EQ(ended, UpdatePassEnd::Completed);
    EXPECT_EQ(host.events,
              (QStringList{"log" + logText::copied(app, target), "run " + target, "log" + logText::ran(target),
                           "log" + logText::copied(app, into), "run " + into + "/app.exe",
                           "log" + logText::ran(into + "/app.exe"), "log" + logText::copied(app, later), "run " + later,
                           "log" + logText::ran(later)}));
    EXPECT_EQ(copier.targets, (QStringList{target, into + "/app.exe", later}));
}

// The window answers during a copy, so the list can change under the pass: removed rows are not
// visited, appended ones wait for the next pass, and a row removed or changed meanwhile keeps
// what the user made of it.
TEST_F(UpdatePassWithLaterCopies, ListEditedDuringACopy) {
    const QString app = file("app.exe", 10);
    const QString a = makeFolder("a"), elsewhere = makeFolder("elsewhere");
    const QString b = file("b.exe", 100), c = file("c.exe", 100), d = file("d.exe", 100), e = file("e.exe", 100);
    addRow(app, a);
    addRow(app, b);
    addRow(app, c);
    addRow(app, d);

    start();
    list.remove(2);                                             // c, not yet visited
    list.replace(0, UpdateEntry{app, elsewhere, "edited", {}}); // the row being copied
    addRow(app, e);
    EXPECT_TRUE(copyAndGoOn());
    EXPECT_EQ(list.at(0).destination, elsewhere);
    EXPECT_TRUE(copyAndGoOn());
    EXPECT_FALSE(copyAndGoOn());
    EXPECT_EQ(ended, UpdatePassEnd::Completed);
    EXPECT_EQ(copier.targets, (QStringList{a + "/app.exe", b, d}));
    EXPECT_EQ(host.events, (QStringList{"log" + logText::copied(app, a), "log" + logText::copied(app, b),
                                        "log" + logText::copied(app, d)}));
    EXPECT_EQ(readFile(c), "c.exe");
    EXPECT_EQ(readFile(e), "e.exe");

    // The row being copied removed: the rows after it still have their turn, none is rewritten.
    list.clear();
    addRow(app, makeFolder("f"));
    addRow(file("g-source.exe", 5), file("g.exe", 100));
    host.events.clear();
    copier.targets.clear();
    ::tarvonel::UpdatePass second(os, list, host, copier);
    second.start();
    list.remove(0);
    second.copyEnded(copier.copyNow());
    ASSERT_TRUE(second.waitingForCopy());
    second.copyEnded(copier.copyNow());
    EXPECT_EQ(second.end(), UpdatePassEnd::Completed);
    EXPECT_EQ(copier.targets, (QStringList{folder.filePath("f") + "/app.exe", folder.filePath("g.exe")}));
    EXPECT_EQ(list.at(0).destination, folder.filePath("g.exe"));
}

// Closing during a copy: a copy the close stopped did not happen and gets no line; one that ended
// on its own keeps its line and a folder row its new destination; nothing runs and no later row
// has its turn.
TEST_F(UpdatePassWithLaterCopies, ClosingDuringACopy) {
    const QString app = file("app.exe", 10), target = file("target.exe", 100), later = file("later.exe", 100);
    const QString into = makeFolder("into");
    addRow(app, target);
    addRow(app, later);
    host.run = true;

    start();
    running.settleAtClose(CopyOutcome::Cancelled);
    EXPECT_EQ(ended, UpdatePassEnd::Abandoned);
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_EQ(copier.targets, QStringList{target});

    for (bool reportedAfterTheClose : {false, true}) {
        list.clear();
        addRow(app, into);
        addRow(app, later);
        host = RecordingHost();
        host.run = true;
        ::tarvonel::UpdatePass round(os, list, host, copier);
        round.start();
        const CopyOutcome outcome = copier.copyNow();
        if (reportedAfterTheClose) {
            host.closing = true;
            round.copyEnded(outcome);
        } else {
            round.settleAtClose(outcome);
        }
        EXPECT_EQ(round.end(), UpdatePassEnd::Abandoned);
        EXPECT_EQ(host.events, QStringList{"log" + logText::copied(app, into)});
        EXPECT_EQ(list.at(0).destination, into + "/app.exe");
        EXPECT_EQ(readFile(later), "later.exe");
        QFile::remove(into + "/app.exe");
    }
}

// An error that ends the pass after a copy is discarded there: nobody above the copy's end could
// take it. The rows after it are skipped.
TEST_F(UpdatePassWithLaterCopies, UnwritableLineAfterACopyEndsThePass) {
    const QString app = file("app.exe", 10), target = file("target.exe", 100), later = file("later.exe", 100);
    addRow(app, target);
    addRow(app, later);
    host.logRefuses = [](const QString& line) { return line.startsWith(" 拷贝文件"); };

    start();
    EXPECT_NO_THROW(running.copyEnded(copier.copyNow()));
    EXPECT_EQ(ended, UpdatePassEnd::Stopped);
    EXPECT_EQ(copier.targets, QStringList{target});
    EXPECT_EQ(readFile(later), "later.exe");
}

} // namespace
} // namespace tarvonel
