// "帮助主题": the help file through the desktop's opener, else its HTML pages in the browser, and
// a message that names the real cause when neither opens.
#include "app/HelpTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/HelpTopics.h"
#include "app/TProcessForm.h"
#include "platform/Os.h"
#include "support/DesktopOpener.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"

using namespace tarvonel;

// QVariant must know the type before addColumn and QFETCH can carry it; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// The opener's answers: for everything, or by the kind of file.
const QByteArray opensAll = "exit 0";
// Two different failing exit codes; the rows below expect the same message for both when all files
// exist.
const QByteArray opensNothing = "exit 3";
const QByteArray failsAll = "exit 4";
// The script looks at its first argument: help/index.htm ends with 0, ProcHelp.chm with 3.
const QByteArray opensOnlyPages = R"(case "$1" in *.htm) exit 0;; *) exit 3;; esac)";

// The desktop's answer to "which program opens compiled help files?": an "xdg-mime" beside the
// stand-in opener that names a viewer, or none. It records what it was asked.
void registerViewer(const DesktopOpener& desktop, bool viewer) {
    QFile script(desktop.folder() + "/xdg-mime");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s ' \"$@\" >> \"$0.calls\"\n");
    if (viewer)
        script.write("[ \"$3\" = application/vnd.ms-htmlhelp ] && echo xchm.desktop\n");
    script.write("exit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void HelpTest::helpOpensTheFileElseItsPages_data() {
    QTest::addColumn<bool>("helpFile");
    QTest::addColumn<bool>("pages");
    QTest::addColumn<std::optional<QByteArray>>("opener"); // nothing: no opener on PATH
    QTest::addColumn<bool>("viewer");                      // a viewer is registered for the file's type
    QTest::addColumn<QStringList>("opened");               // "chm", "pages": what the opener was given
    QTest::addColumn<QString>("message");                  // "%1" stands for the first page's path

    const QString notFound = QStringLiteral("帮助文件ProcHelp.chm没找到！");
    const QString noViewerNoBrowser =
        QStringLiteral("没有程序能打开帮助文件ProcHelp.chm，也没有浏览器能打开帮助页【%1】！");
    QTest::newRow("a viewer: the file opens")
        << true << true << std::optional(opensAll) << true << QStringList{"chm"} << QString();
    // The opener would take the file and give it to the browser: it never sees it.
    QTest::newRow("no viewer: the pages, not the file")
        << true << true << std::optional(opensAll) << false << QStringList{"pages"} << QString();
    QTest::newRow("the viewer fails: the pages open")
        << true << true << std::optional(opensOnlyPages) << true << QStringList{"chm", "pages"} << QString();
    QTest::newRow("no file: the pages open")
        << false << true << std::optional(opensAll) << true << QStringList{"pages"} << QString();
    QTest::newRow("neither file nor pages")
        << false << false << std::optional(opensAll) << true << QStringList() << notFound;
    QTest::newRow("no viewer, no pages")
        << true << false << std::optional(opensAll) << false << QStringList()
        << QStringLiteral("没有程序能打开帮助文件ProcHelp.chm，帮助页【%1】也没找到！");
    QTest::newRow("nothing opens either")
        << true << true << std::optional(opensNothing) << true << QStringList{"chm", "pages"} << noViewerNoBrowser;
    QTest::newRow("their programs fail")
        << true << true << std::optional(failsAll) << true << QStringList{"chm", "pages"} << noViewerNoBrowser;
    QTest::newRow("no opener at all")
        << true << true << std::optional<QByteArray>() << false << QStringList() << noViewerNoBrowser;
    QTest::newRow("no file, no opener")
        << false << true << std::optional<QByteArray>() << false << QStringList()
        << QStringLiteral("帮助文件ProcHelp.chm没找到，也没有浏览器能打开帮助页【%1】！");
}

void HelpTest::helpOpensTheFileElseItsPages() {
    QFETCH(bool, helpFile);
    QFETCH(bool, pages);
    QFETCH(std::optional<QByteArray>, opener);
    QFETCH(bool, viewer);
    QFETCH(QStringList, opened);
    QFETCH(QString, message);
    ProgramFolder folder;
    const QString chm = folder.path("ProcHelp.chm");
    const QString index = folder.path("help/index.htm");
    QCOMPARE(helpPagesOf(chm), index);
    if (helpFile)
        folder.makeFile("ProcHelp.chm", "ITSF");
    if (pages) {
        QVERIFY(QDir(folder.dir.path()).mkdir("help"));
        folder.makeFile("help/index.htm", "<html></html>");
    }
    const DesktopOpener desktop(opener);
    if (opener)
        registerViewer(desktop, viewer);
    TProcessForm form(platform::systemOs(), folder.dir.path());
    MessageBoxAnswerer answerer;
    if (!message.isEmpty())
        answerer.answerNextBox(QMessageBox::Ok);
    form.N13Click();

    QStringList expected;
    for (const QString& kind : opened)
        expected << (kind == "chm" ? chm : index);
    QCOMPARE(desktop.arguments(), expected);
    if (opener && helpFile) {
        QFile asked(desktop.folder() + "/xdg-mime.calls");
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll(), QByteArray("query default application/vnd.ms-htmlhelp "));
    }
    if (message.isEmpty()) {
        QVERIFY(answerer.boxes().empty());
    } else {
        QCOMPARE(answerer.boxes().size(), size_t(1));
        QCOMPARE(answerer.boxes()[0].text, message.contains("%1") ? message.arg(index) : message);
        QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
        QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
        QCOMPARE(answerer.boxes()[0].buttons, QStringList{QStringLiteral("确定")});
    }
    form.close();
}

// The build tree holds what the lookup above finds: the pages in help/ beside the help file.
void HelpTest::theBuildPutsThePagesBesideTheHelpFile() {
    const QString pages = helpPagesOf(QStringLiteral(TARVONEL_BUILD_DIR "/ProcHelp.chm"));
    QVERIFY2(QFile::exists(pages), qPrintable(pages));
    for (const char* page : {"processes.htm", "monitor.htm", "program.htm", "log.htm", "setup.htm"})
        QVERIFY2(QFile::exists(QStringLiteral(TARVONEL_BUILD_DIR "/help/") + page), page);
}
