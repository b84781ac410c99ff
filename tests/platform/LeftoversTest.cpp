// What a write cut short leaves beside the files the program writes lives no longer than the next
// start, nor than the next update pass: the real window started on real folders, a real pass.
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTest>

#include "app/TProcessForm.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
#include "support/KilledAtRename.h"
#include "support/ProgramFolder.h"
#include "support/WindowTestMain.h"
#include "updater/UpdatePass.h"
#include "updater/UpdaterFiles.h"

namespace tarvonel {
namespace {

QStringList leftovers(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.tarvonel-[0-9a-f]{16}-[a-z0-9]{6}$")));
}

// A write of `path` killed at its rename; true when it left its new file there.
bool leaveBehind(const std::function<void()>& write, const QString& folder) {
    const qsizetype before = leftovers(folder).size();
    const std::string killed = killed_at_rename::run(write);
    if (!killed.empty())
        qWarning("%s", killed.c_str());
    return killed.empty() && leftovers(folder).size() == before + 1;
}

class QuietHost : public UpdatePassHost {
public:
    bool remindBeforeOverwrite() const override { return false; }
    bool runAfterCopy() const override { return false; }
    bool ask(const QString&, const QString&) override { return false; }
    void showError(const QString&, const QString&) override {}
    int executeFile(const QString&) override { return 0; }
    void log(const QString&) override {}
    bool windowClosing() const override { return false; }
};

} // namespace

class LeftoversTest : public QObject {
    Q_OBJECT

private slots:
    void startRemovesThemBesideEveryFileTheProgramWrites() {
        platform::Os& os = platform::systemOs();
        ProgramFolder folder;
        for (const char* name : {"source", "destination", "into", "elsewhere"})
            QVERIFY(QDir(folder.dir.path()).mkdir(name));
        const QString source = folder.makeFile("source/app.exe", "new");
        const QString destination = folder.makeFile("destination/app.exe", "old");
        folder.writeSettings(QStringLiteral("[Program]\r\nAppNum=2\r\nAppS0=%1\r\nAppD0=%2\r\nText0=\r\n"
                                            "AppS1=%1\r\nAppD1=%3\r\nText1=\r\n")
                                 .arg(source, destination, folder.path("into")));
        const QByteArray settings = folder.bytes("PROC.INI");
        // Cut short: an update copy, a copy into a folder destination, the settings and the log's
        // folder (the program's own here), and a write the lists know nothing of.
        if (!leaveBehind([&] { os.copyFileReplacing(source, destination); }, folder.path("destination")))
            QSKIP("no write could be killed at its rename here");
        QVERIFY(leaveBehind([&] { os.copyFileReplacing(source, folder.path("into/app.exe")); }, folder.path("into")));
        QVERIFY(leaveBehind([&] { os.writeFileAtomically(folder.path("PROC.INI"), "[Cut]\r\n"); }, folder.path("")));
        QVERIFY(leaveBehind([&] { os.writeFileAtomically(folder.path("elsewhere/report.txt"), "x"); },
                            folder.path("elsewhere")));
        const QString autostart = os.userFolders().config + "/autostart"; // the run's own, set by the test's main
        os.makeFolder(autostart);
        QVERIFY(leaveBehind([&] { os.setStartWithSystem("tarvonel", "/usr/bin/tarvonel", true); }, autostart));

        TProcessForm form(os, folder.dir.path());
        QCOMPARE(leftovers(folder.path("destination")), QStringList());
        QCOMPARE(leftovers(folder.path("into")), QStringList());
        QCOMPARE(leftovers(folder.path("")), QStringList());
        QCOMPARE(leftovers(autostart), QStringList());
        QCOMPARE(leftovers(folder.path("elsewhere")).size(), 1);
        QCOMPARE(folder.bytes("destination/app.exe"), QByteArray("old"));
        QCOMPARE(folder.bytes("PROC.INI"), settings);
    }

    void eachPassRemovesThemBesideItsDestinations() {
        platform::Os& os = platform::systemOs();
        ProgramFolder folder;
        QVERIFY(QDir(folder.dir.path()).mkdir("destination"));
        const QString source = folder.makeFile("app.exe", "new");
        const QString destination = folder.makeFile("destination/app.exe", "newer, left alone");
        if (!leaveBehind([&] { os.copyFileReplacing(source, destination); }, folder.path("destination")))
            QSKIP("no write could be killed at its rename here");
        // Older than the destination: the pass copies nothing.
        QVERIFY(updater_test::setModifiedAt(source, 1577836800) &&
                updater_test::setModifiedAt(destination, 1609459200));

        UpdateList list;
        list.append(UpdateEntry{source, destination, {}, {}});
        QuietHost host;
        QCOMPARE(runUpdatePass(os, list, host), UpdatePassEnd::Completed);
        QCOMPARE(leftovers(folder.path("destination")), QStringList());
        QCOMPARE(folder.bytes("destination/app.exe"), QByteArray("newer, left alone"));
    }
};

} // namespace tarvonel

TARVONEL_WINDOW_TEST_MAIN(tarvonel::LeftoversTest)
#include "LeftoversTest.moc"
