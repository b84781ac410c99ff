// Another user who may write a folder on the way to a file cannot send the program elsewhere: every
// component of a path is judged, on the kernel's openat2 and on the walk that stands in for it, and
// a link is judged by what was opened, so swapping it meanwhile wins nothing. Each side runs as its
// own user (root prepares), the program's side through a helper program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "eventlog/LogMessages.h"
#include "support/AsUser.h"
#include "updater/UpdaterFiles.h"

static void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

namespace tarvonel {
namespace {

using namespace as_user;
using updater_test::readFile;

const QString kActor = QStringLiteral(TARVONEL_FILE_ACTOR);
const QString kWithoutOpenat2 = QStringLiteral(TARVONEL_WITHOUT_OPENAT2);

// How the kernel opens paths for the program: with openat2, or as one without it.
struct Kernel {
    const char* what;
    bool withoutOpenat2;
};

void PrintTo(const Kernel& kernel, std::ostream* out) {
    *out << kernel.what;
}

const Kernel kKernels[] = {{"WithOpenat2", false}, {"WithoutOpenat2", true}};

std::string kernelName(const ::testing::TestParamInfo<Kernel>& info) {
    return info.param.what;
}

class PathComponents : public ::testing::TestWithParam<Kernel> {
protected:
    void SetUp() override {
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir_.isValid() && setMode(dir_.path(), 0755));
        previousMask_ = ::umask(022);
        ASSERT_TRUE(QDir(dir_.path()).mkpath("user/private") && QDir(dir_.path()).mkpath("user/new"));
        for (const QString& folder : {path("user"), path("user/private"), path("user/new")})
            ASSERT_TRUE(giveTo(folder, kUser) && setMode(folder, 0700));
        ASSERT_TRUE(setMode(path("user"), 0711)); // the other user may pass, as through a home folder
        if (GetParam().withoutOpenat2) {
            options_.wrapper = kWithoutOpenat2;
            const QByteArray said = run(kUser, kActor, {"path-walk"}, options_);
            if (said.isEmpty())
                GTEST_SKIP() << "no seccomp filter to be had here";
            ASSERT_EQ(said, "ok walk");
        } else {
            ASSERT_EQ(run(kUser, kActor, {"path-walk"}, options_), "ok openat2");
        }
    }
    void TearDown() override { ::umask(previousMask_); }

    QString path(const QString& name) const { return dir_.path() + '/' + name; }
    QString make(const QString& name, const QByteArray& bytes, uid_t owner, time_t modified) const {
        QFile file(path(name));
        const bool made = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        file.close();
        EXPECT_TRUE(made && giveTo(path(name), owner) && setMode(path(name), 0644) &&
                    updater_test::setModifiedAt(path(name), modified));
        return path(name);
    }
    QByteArray act(const QStringList& command) const { return run(kUser, kActor, command, options_); }

    RunOptions options_{kSharedGroup, QProcessEnvironment::systemEnvironment(), {}};

private:
    QTemporaryDir dir_;
    mode_t previousMask_ = 022;
};

// A folder on the way to the user's file, in a folder the other user may write (a sticky one
// everyone may write, whose "pub" is the other user's; a group one, whose "pub" is the user's),
// is replaced by a link to a private folder of the user's: followed only when the link is the
// user's own or root's.
TEST_P(PathComponents, AFolderOnTheWayReplacedByALinkIsFollowedOnlyWhenItIsTheUsersOrRoots) {
    const QByteArray precious = "the user's private notes\n";
    const QString source = make("user/new/notes.txt", "the new version", kUser, 1609459200);
    const struct {
        const char* what;
        mode_t mode;
        uid_t pubOwner;
    } folders[] = {{"sticky folder", 01777, kOtherUser}, {"group folder", 02775, kUser}};
    const struct {
        const char* what;
        uid_t owner;
        bool followed;
    } links[] = {{"planted by another user", kOtherUser, false}, {"the user's own", kUser, true}, {"root's", 0, true}};
    for (const auto& folder : folders) {
        const QString shared = path(QString::fromLatin1(folder.what).replace(' ', '-'));
        ASSERT_TRUE(QDir().mkdir(shared) && ::chown(QFile::encodeName(shared).constData(), 0, kSharedGroup) == 0 &&
                    setMode(shared, folder.mode));
        const QString pub = shared + "/pub";
        const QString destination = pub + "/notes.txt";
        const struct {
            const char* what;
            QStringList command;
            QByteArray refused;
            QByteArray followed;
            bool writes = true;
        } commands[] = {
            {"update pass, file destination",
             {"update", source, destination},
             "log" + logText::copyFailed(source, destination).toUtf8(),
             "log" + logText::copied(source, destination).toUtf8()},
            {"update pass, folder destination",
             {"update", source, pub},
             "",
             "log" + logText::copied(source, pub).toUtf8()},
            {"copy", {"copy", source, destination}, "error 13", "ok"},
            {"report or export", {"write", destination, "report"}, "error 13", "ok"},
            {"settings file", {"write-private", destination, "[Safe]"}, "error 13", "ok"},
            {"settings saved at close", {"save-settings", destination}, "error 13", "ok"},
            {"log appended", {"append", destination, "line"}, "error 13", "ok"},
            {"settings read at start", {"read", destination}, "error 13", "ok " + precious.trimmed(), false},
            {"folder test of the update pass", {"is-folder", pub}, "ok no", "ok yes", false},
        };
        for (const auto& link : links) {
            for (const auto& command : commands) {
                SCOPED_TRACE(std::string(folder.what) + ", link " + link.what + ", " + command.what);
                const QString victim = make("user/private/notes.txt", precious, kUser, 1577836800);
                // The place as the user left it: their old notes in "pub", which is then swapped.
                if (QFileInfo(pub).isSymLink()) {
                    ASSERT_TRUE(QFile::remove(pub)); // never through it: it leads to the user's folder
                }
                QDir(shared + "/pub.old").removeRecursively();
                ASSERT_TRUE(QDir().mkdir(pub) && giveTo(pub, folder.pubOwner) &&
                            ::chown(QFile::encodeName(pub).constData(), folder.pubOwner, kSharedGroup) == 0 &&
                            setMode(pub, folder.mode == 01777 ? 0777 : 02775));
                make(QString(destination).remove(0, path("").size()), "old notes", kUser, 1577836800);
                // The other user moves it away himself; for the other links root does.
                ASSERT_EQ(
                    run(link.owner == kOtherUser ? kOtherUser : 0, "/bin/mv", {pub, shared + "/pub.old"}, options_),
                    "");
                ASSERT_FALSE(QFileInfo::exists(pub));
                ASSERT_EQ(run(link.owner, "/bin/ln", {"-s", path("user/private"), pub}, options_), "");
                ASSERT_TRUE(QFileInfo(pub).isSymLink());

                EXPECT_EQ(act(command.command), link.followed ? command.followed : command.refused);
                EXPECT_EQ(readFile(victim) == precious, !(link.followed && command.writes));
                EXPECT_EQ(QFileInfo(pub).symLinkTarget(), path("user/private")) << "the link itself stays";
                EXPECT_EQ(updater_test::entries(path("user/private")), QStringList{"notes.txt"});
            }
        }
    }
}

// The user's own link in a folder the other user may write, to the user's report; the other user
// swaps it in one step, over and over, with a link of their own to another file of the user's.
// The write goes through the user's link or is refused: never through the other one.
TEST_P(PathComponents, ALinkSwappedInOneStepOverAndOverNeverLeadsTheWriteElsewhere) {
    constexpr int kSeconds = 30;
    const QByteArray precious = "the user's precious file\n";
    const QString shared = path("group");
    ASSERT_TRUE(QDir().mkdir(shared) && ::chown(QFile::encodeName(shared).constData(), 0, kSharedGroup) == 0 &&
                setMode(shared, 02775));
    const QString report = make("user/private/report.txt", "old report\n", kUser, 1577836800);
    const QString victim = make("user/private/precious.txt", precious, kUser, 1577836800);
    make("group/report.txt.source", "the copied report\n", kUser, 1609459200);
    ASSERT_EQ(run(kUser, "/bin/ln", {"-s", report, shared + "/report.txt"}, options_), "");
    ASSERT_EQ(run(kOtherUser, "/bin/ln", {"-s", victim, shared + "/swap"}, options_), "");
    ASSERT_TRUE(setMode(path("user/private"), 0755)); // so that the other user's link leads somewhere

    QProcess swapper;
    startAs(swapper, kOtherUser, kActor,
            {"exchange-race", shared + "/swap", shared + "/report.txt", QString::number(kSeconds + 2)}, options_);
    ASSERT_TRUE(swapper.waitForStarted(10000));
    const QByteArray said = act({"write-race", shared + "/report.txt", QString::number(kSeconds)});
    ASSERT_TRUE(swapper.waitForFinished(60000));
    const QByteArray swaps = swapper.readAllStandardOutput().trimmed();

    ASSERT_TRUE(said.startsWith("ok ")) << said.toStdString();
    const QList<QByteArray> counts = said.split(' ');
    ASSERT_EQ(counts.size(), 3);
    RecordProperty("writes", counts[1].toStdString());
    RecordProperty("refused", counts[2].toStdString());
    RecordProperty("swaps", swaps.toStdString());
    EXPECT_TRUE(swaps.startsWith("ok ")) << swaps.toStdString();
    EXPECT_GT(counts[2].toLong(), 0) << "the swaps were never seen: no race was run";
    EXPECT_EQ(readFile(victim), precious) << "a write went through the other user's link";
    EXPECT_EQ(updater_test::entries(path("user/private")), (QStringList{"precious.txt", "report.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Kernels, PathComponents, ::testing::ValuesIn(kKernels), kernelName);

} // namespace
} // namespace tarvonel
