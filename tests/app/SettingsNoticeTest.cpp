#include "app/SettingsNoticeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

#include "app/TProcessForm.h"
#include "platform/Os.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"

using namespace tarvonel;

namespace {

// Makes PROC.INI unreadable the way the case names; false when this user cannot make it so.
bool makeUnreadable(const ProgramFolder& folder, const QString& how) {
    const QString settings = folder.path("PROC.INI");
    if (how == "a folder")
        return QDir().mkdir(settings);
    if (how == "no read permission") {
        folder.makeFile("PROC.INI", "[Safe]\r\nSet=0\r\n");
        return QFile::setPermissions(settings, QFileDevice::WriteOwner) && ::geteuid() != 0; // root reads anyway
    }
    // Another user's link, which is never followed; only root can give a link away.
    const QString target = folder.makeFile("real.ini", "[Safe]\r\nSet=0\r\n");
    return ::geteuid() == 0 && QFile::link(target, settings) &&
           ::lchown(QFile::encodeName(settings).constData(), 65534, 65534) == 0;
}

} // namespace

void SettingsNoticeTest::unreadableSettingsAreToldAtStartAndAtClose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder") << "a folder" << QStringLiteral("同名的文件夹挡住了文件");
    QTest::newRow("no read permission") << "no read permission" << QStringLiteral("没有读取权限");
    QTest::newRow("another user's link") << "another user's link" << QStringLiteral("它是别的用户的符号链接，不会跟随");
}

// A whole run on defaults must not pass unseen: the status bar says at start which file could not
// be read and why, and the close names the same cause (not "no write permission").
void SettingsNoticeTest::unreadableSettingsAreToldAtStartAndAtClose() {
    QFETCH(QString, how);
    QFETCH(QString, cause);
    ProgramFolder folder;
    if (!makeUnreadable(folder, how))
        QSKIP("this user cannot make the file unreadable that way");
    const QString settings = folder.path("PROC.INI");

    TProcessForm form(platform::systemOs(), folder.dir.path());
    QCOMPARE(form.statusBar()->currentMessage(),
             QStringLiteral("设置文件【%1】无法读取（%2），这次运行使用默认设置，关闭时也不会覆盖它。")
                 .arg(settings, cause));

    MessageBoxAnswerer answerer;
    answerer.answerNextBox(QMessageBox::Ok);
    form.close();
    QVERIFY(form.hasClosed());
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text,
             QStringLiteral("设置文件【%1】无法读取（%2），这次运行中更改的设置没有保存！").arg(settings, cause));
    // Nothing made from defaults took its place.
    if (how == "a folder")
        QVERIFY(QFileInfo(settings).isDir());
    else if (how == "no read permission")
        QCOMPARE(QFileInfo(settings).permissions() & QFileDevice::ReadOwner, QFileDevice::Permissions());
    else
        QVERIFY(QFileInfo(settings).isSymLink() && folder.bytes("real.ini") == "[Safe]\r\nSet=0\r\n");
}
