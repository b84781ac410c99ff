// Opening files through the desktop's opener: its exit status is the answer, read within a bound.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include "platform/Os.h"
#include "support/DesktopOpener.h"

namespace tarvonel::platform {

static void PrintTo(Os::OpenResult result, std::ostream* out) {
    const char* names[] = {"Opened", "NotFound", "AccessDenied", "NoProgram", "Failed"};
    *out << names[static_cast<int>(result)];
}

namespace {

QString someFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("note.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("text");
    return path;
}

TEST(DesktopOpener, ItsExitStatusIsTheAnswer) {
    const struct {
        const char* answer; // nothing: no opener on PATH
        Os::OpenResult result;
    } cases[] = {
        {"exit 0", Os::OpenResult::Opened},    {"exit 2", Os::OpenResult::NotFound},
        {"exit 3", Os::OpenResult::NoProgram}, // no program for the file
        {"exit 4", Os::OpenResult::NoProgram}, // the program for it failed
        {"exit 1", Os::OpenResult::Failed},    {"kill -9 $$", Os::OpenResult::Failed},
        {nullptr, Os::OpenResult::NoProgram},
    };
    QTemporaryDir dir;
    const QString file = someFile(dir);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.answer ? entry.answer : "no opener");
        const DesktopOpener opener(entry.answer ? std::optional<QByteArray>(entry.answer) : std::nullopt);
        EXPECT_EQ(systemOs().openWithDesktop(file), entry.result);
        EXPECT_EQ(opener.arguments(), entry.answer ? QStringList{file} : QStringList{});
    }
}

TEST(DesktopOpener, ThePathReachesItWholeAsItsOneArgument) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("带 空格 'quoted' \"double\" ; $(id) `id` *"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/-n 说明.txt");
    QFile(file).open(QIODevice::WriteOnly);
    const DesktopOpener opener("exit 0");
    EXPECT_EQ(systemOs().openWithDesktop(file), Os::OpenResult::Opened);
    EXPECT_EQ(opener.arguments(), QStringList{file});
    // A relative name could read as an option of the opener: it never reaches it.
    EXPECT_EQ(systemOs().openWithDesktop(QStringLiteral("-h")), Os::OpenResult::NotFound);
    EXPECT_EQ(opener.arguments(), QStringList{file});
}

// Some openers stay until the program they started for the file ends: past the bound the file
// counts as opened, and the opener is reaped whenever it ends.
TEST(DesktopOpener, AnOpenerStillAtWorkAfterTheBoundHasOpenedTheFile) {
    QTemporaryDir dir;
    const QString file = someFile(dir);
    const DesktopOpener opener("echo $$ > \"$0.pid\"; exec sleep 60");
    EXPECT_EQ(systemOs().openWithDesktop(file), Os::OpenResult::Opened);
    QFile pidFile(opener.folder() + "/xdg-open.pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))); // answered while it runs
    ::kill(pid, SIGKILL);
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
        if (!gone)
            QThread::msleep(10);
    }
    EXPECT_TRUE(gone) << "the opener stayed behind as a zombie";
}

// Web and mail addresses go to the same opener, whole, without waiting for its answer; nothing
// else passes as an address.
TEST(DesktopOpener, AnAddressReachesItWholeAndOnlyAWebOrMailOne) {
    const DesktopOpener opener("exit 0");
    const QStringList addresses{QStringLiteral("https://tarvonel.example.org/"),
                                QStringLiteral("mailto:feedback@tarvonel.example.org?Subject=%E7%94%A8 x")};
    for (const QString& address : addresses)
        EXPECT_TRUE(systemOs().openAddress(address)) << address.toStdString();
    for (const char* refused : {"-h", "file:///etc/passwd", "/tmp", ""})
        EXPECT_FALSE(systemOs().openAddress(QString::fromUtf8(refused))) << refused;
    QStringList seen;
    for (int i = 0; i < 500 && seen.size() < addresses.size(); ++i) {
        seen = opener.arguments();
        if (seen.size() < addresses.size())
            QThread::msleep(10);
    }
    // Two openers at work at once may write in either order.
    seen.sort();
    QStringList expected = addresses;
    expected.sort();
    EXPECT_EQ(seen, expected);
}

TEST(DesktopOpener, NoOpenerNoAddressOpened) {
    const DesktopOpener opener(std::nullopt);
    EXPECT_FALSE(systemOs().openAddress(QStringLiteral("https://tarvonel.example.org/")));
}

} // namespace
} // namespace tarvonel::platform
