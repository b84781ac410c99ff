#include "eventlog/LogPageTest.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/TProcessForm.h"
#include "eventlog/LogPage.h"
#include "eventlog/LogReader.h"
#include "monitor/MonitorFixture.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "support/FileSizeLimit.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"
#include "text/Gbk.h"

using namespace tarvonel;

namespace {

constexpr qsizetype shownBytes = LogReader::defaultShownBytes;

// Numbered lines of code page 936, CR LF ended, from `first` until the bytes reach `size`.
QByteArray logLines(int first, qsizetype size, int* next = nullptr) {
    QByteArray bytes;
    QString text;
    int number = first;
    while (bytes.size() + text.size() * 2 < size) {
        text += QStringLiteral(
                    "2026年1月5日 8:00:17 拷贝文件〖/mnt/共享/发布/客户端%1.bin〗到〖/home/用户/程序〗成功！\r\n")
                    .arg(number++);
        if (text.size() > 32 * 1024) {
            bytes += text::toGbk(text);
            text.clear();
        }
    }
    if (next)
        *next = number;
    return bytes + text::toGbk(text);
}

QString memoText(LogPage* page) {
    return page->LogoMemo->toPlainText();
}

// The log's text, line ends as "\n", as the page shows it.
QString shownForm(const QByteArray& bytes) {
    return text::fromGbk(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void showLogPage(TProcessForm& form) {
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabBar* bar = form.PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form.PageControl->indexOf(form.LogTabSheet)).center());
    QCOMPARE(form.PageControl->currentWidget(), form.LogTabSheet);
    QTRY_VERIFY_WITH_TIMEOUT(!form.LogTabSheet->hasOlderLinesWaiting(), 30000);
}

// The page: the note, then a tail of the log that begins a line and ends with the log's last line.
void verifyShownTail(LogPage* page, const QByteArray& log) {
    const QString shown = memoText(page);
    QVERIFY(shown.startsWith(LogReader::earlierLinesNote + u'\n'));
    const QString lines = shown.sliced(LogReader::earlierLinesNote.size() + 1);
    const QString whole = shownForm(log);
    QVERIFY2(whole.endsWith(u'\n' + lines), "the page is not the end of the log, from a line start");
    const qsizetype bytes = text::toGbk(lines).size() + lines.count(u'\n'); // CR LF in the file
    QVERIFY2(bytes <= shownBytes + shownBytes / 8, qPrintable(QString::number(bytes)));
}

} // namespace

void LogPageTest::aLargeLogShowsItsLastPartAndExportsWhole() {
    ProgramFolder folder;
    folder.makeFile("logo.txt", logLines(0, 3 * shownBytes));
    TProcessForm form(platform::systemOs(), folder.dir.path());
    const QByteArray withStartLine = folder.bytes("logo.txt");

    showLogPage(form); // the tab's reload adds the start line
    verifyShownTail(form.LogTabSheet, withStartLine);
    QVERIFY(memoText(form.LogTabSheet).endsWith(QStringLiteral(" 启动〖tarvonel〗。\n")));

    // The export is the whole log as of the reload, byte for byte, not the page.
    form.eventLog().append(QStringLiteral(" 不在页上"));
    MessageBoxAnswerer answerer;
    answerer.answerNextFileDialog(folder.path("导出.txt"));
    answerer.answerNextBox(QMessageBox::Ok);
    form.LogTabSheet->OutBitBtnClick();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("保存文件成功!"));
    QVERIFY(folder.bytes("导出.txt") == withStartLine);
    QVERIFY(form.LogTabSheet->OutBitBtn->isEnabled());
    form.close();
}

void LogPageTest::thePageKeepsToItsSizeAsTheLogGrows() {
    ProgramFolder folder;
    int next = 0;
    folder.makeFile("logo.txt", logLines(0, shownBytes - 1000, &next)); // fits: no note yet
    TProcessForm form(platform::systemOs(), folder.dir.path());
    showLogPage(form);
    QVERIFY(!memoText(form.LogTabSheet).startsWith(LogReader::earlierLinesNote));

    // Grown by another program in large steps and by the program's own lines in between.
    for (int step = 0; step < 12; ++step) {
        form.eventLog().close();
        {
            QFile file(folder.path("logo.txt"));
            QVERIFY(file.open(QIODevice::Append));
            file.write(logLines(next, shownBytes / 10, &next));
        }
        form.eventLog().append(QStringLiteral(" 刷新进程..."));
        form.LogTabSheet->ReBitBtnClick();
        QVERIFY(!form.LogTabSheet->hasOlderLinesWaiting()); // nothing was read afresh
    }
    verifyShownTail(form.LogTabSheet, folder.bytes("logo.txt"));
    form.close();
}

// While nobody sees the page it holds no lines, however much is appended; once seen it shows the
// log's end as it is then, and gives its lines up again when hidden.
void LogPageTest::aHiddenPageHoldsNoLines() {
    ProgramFolder folder;
    int next = 0;
    folder.makeFile("logo.txt", logLines(0, 2 * shownBytes, &next));
    TProcessForm form(platform::systemOs(), folder.dir.path());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.LogTabSheet->hasOlderLinesWaiting());
    QVERIFY(memoText(form.LogTabSheet).isEmpty());
    for (int step = 0; step < 3; ++step) {
        form.eventLog().close();
        {
            QFile file(folder.path("logo.txt"));
            QVERIFY(file.open(QIODevice::Append));
            file.write(logLines(next, shownBytes / 4, &next));
        }
        form.eventLog().append(QStringLiteral(" 刷新进程..."));
        form.LogTabSheet->ReBitBtnClick();
        QVERIFY(memoText(form.LogTabSheet).isEmpty());
    }

    showLogPage(form);
    verifyShownTail(form.LogTabSheet, folder.bytes("logo.txt"));
    QVERIFY(memoText(form.LogTabSheet).endsWith(QStringLiteral(" 刷新进程...\n")));

    // Another page in front: the lines go, and come back current with the page.
    form.selectPage(form.ProcTabSheet);
    QVERIFY(memoText(form.LogTabSheet).isEmpty());
    form.eventLog().append(QStringLiteral(" 之后"));
    form.LogTabSheet->ReBitBtnClick();
    QVERIFY(memoText(form.LogTabSheet).isEmpty());
    showLogPage(form);
    verifyShownTail(form.LogTabSheet, folder.bytes("logo.txt"));
    QVERIFY(memoText(form.LogTabSheet).endsWith(QStringLiteral(" 之后\n")));
    form.close();
}

// The log refuses lines (a file size limit, for any user): each refresh still rebuilds and
// reloads, each line is lost alone, and the status bar tells it once, then once when it mends.
void LogPageTest::aRefusedLineIsLostAloneAndToldOnce() {
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    showLogPage(form);
    QSignalSpy messages(form.statusBar(), &QStatusBar::messageChanged);
    const QByteArray before = folder.bytes("logo.txt");
    {
        FileSizeLimit limit(before.size());
        for (int i = 0; i < 3; ++i) {
            form.ProcTabSheet->RefreshButtonClick();
            // The refresh went past its lost line: the page was reloaded at its end.
            QCOMPARE(memoText(form.LogTabSheet), shownForm(before));
        }
    }
    QCOMPARE(folder.bytes("logo.txt"), before);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages[0][0].toString(), QStringLiteral("日志文件logo.txt无法写入，日志行将丢失。"));

    form.ProcTabSheet->RefreshButtonClick();
    QVERIFY(folder.logLines().constLast().endsWith(QStringLiteral(" 刷新进程...")));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages[1][0].toString(), QStringLiteral("日志文件logo.txt又可以写入了。"));
    form.close();
}

// Each row's start is logged; with every line refused, the pass still starts both programs.
void LogPageTest::aMonitorPassGoesOnPastLinesItCannotLog() {
    MonitorSetup s;
    const QString first = s.sleeperNamed(runName(QStringLiteral("log-refused-first")));
    const QString second = s.sleeperNamed(runName(QStringLiteral("log-refused-second")));
    s.addRow(first, "0");
    s.addRow(second, "0");
    const QByteArray before = s.folder.bytes("logo.txt");
    {
        FileSizeLimit limit(before.size());
        s.pass();
    }
    QVERIFY(s.waitForProcessOf(first) != 0);
    QVERIFY(s.waitForProcessOf(second) != 0);
    QCOMPARE(s.folder.bytes("logo.txt"), before);
}
