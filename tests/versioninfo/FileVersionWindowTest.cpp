/*
 * Checks the file version window, TMainForm, from the outside: tests hand it a file through the
 * constructor, the name box or the file dialog, then compare rows, name, focus and message boxes.
 * Files live in a temporary folder, and those whose DateTime row is compared get a fixed
 * modification time. Message boxes and file dialogs run inside the call that raises them, so a
 * test queues the answer with MessageBoxAnswerer first and looks at boxes() afterwards. The last
 * test starts from the process window instead and opens the version window through its actions.
 */
#include "versioninfo/FileVersionWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <cstdio>

#include "app/TProcessForm.h"
#include "platform/Os.h"
#include "processes/ProcessId.h"
#include "processes/ProcessPage.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProcessListRows.h"
#include "support/ProgramFolder.h"
#include "text/FileNameBytes.h"
#include "versioninfo/TMainForm.h"
#include "versioninfo/VersionBuilders.h"
#include "versioninfo/VersionFixtures.h"

using namespace tarvonel;

namespace {

// Both are local times. The window shows this one as 2024/3/5 14:07:08, month and day unpadded,
// and the midnight one as 2024/3/5 with no time at all.
const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 8));
const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));

// Copies of the fixtures with chosen modification times, in a folder of the test's own.
struct Files {
    QTemporaryDir dir;

    // The copy keeps the fixture's name, so a test can predict its path as dir.filePath(fixture).
    // QFile::copy() does not overwrite: copying the same fixture twice into one folder keeps the
    // first copy and only sets its time again.
    QString copy(const QString& fixture, const QDateTime& modified = afternoon) const {
        const QString path = dir.filePath(fixture);
        QFile::copy(versionfixtures::path(fixture), path);
        QFile file(path);
        // setFileTime() needs an open file. Nothing is written through this handle, so closing it
        // leaves the chosen time in place.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        return path;
    }
    // The modification time is left as it falls, since no row is expected from a file without a
    // version resource.
    QString text(const QString& name) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("just some text\r\n");
        return path;
    }
};

// One string per row lets a single QCOMPARE cover keys, values, order and count. An empty value
// stays visible as "File Flags=". Both cells of a row must be set, because item() returns null for
// a cell that is not.
QStringList rowsOf(const TMainForm& form) {
    QStringList rows;
    for (int row = 0; row < form.lvVersionInfo->rowCount(); ++row)
        rows << form.lvVersionInfo->item(row, 0)->text() + u'=' + form.lvVersionInfo->item(row, 1)->text();
    return rows;
}

// What plain.dll lists when copied with the default time; the last row holds only for `afternoon`.
const QStringList plainRows = {
    QStringLiteral("CompanyName=Tarvonel 测试"),
    QStringLiteral("FileDescription=一个库"),
    QStringLiteral("File Version=2.0.0.1"),
    QStringLiteral("Product Version=2.0.0.0"),
    QStringLiteral("File Flags="),
    QStringLiteral("Operating System=Designed for 32-bit Windows"),
    QStringLiteral("DateTime=2024/3/5 14:07:08"),
};

// The form must be the active window already (see showActive), or hasFocus() stays false and the
// wait runs out.
void typeName(TMainForm& form, const QString& name) {
    form.FileNameEdit->setFocus();
    QTRY_VERIFY(form.FileNameEdit->hasFocus());
    form.FileNameEdit->setText(name); // keyClicks types Latin-1 only
    QTest::keyClick(form.FileNameEdit, Qt::Key_Return);
}

// Takes note of the one event a test posts to it.
class Sentinel : public QObject {
public:
    bool reached = false;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        reached = true;
        return true;
    }
};

// Returns once every event pending now has been delivered, the window system's (focus,
// activation) included, and those they posted in turn: a low-priority event goes behind every
// other posted event, and the window system's events are sent in the same round. A message box
// any of them brought up has been seen by the answerer by then.
void deliverPendingEvents() {
    for (int round = 0; round < 2; ++round) {
        // If the wait below times out, the event may still be queued; destroying the sentinel
        // removes it from the queue, so nothing is delivered to a dead object.
        Sentinel sentinel;
        QCoreApplication::postEvent(&sentinel, new QEvent(QEvent::User), Qt::LowEventPriority);
        // On a timeout QVERIFY returns from this helper alone: the test is marked as failed, but
        // its caller runs on.
        QVERIFY(QTest::qWaitFor([&] { return sentinel.reached; }, 30000));
    }
}

// A widget reports hasFocus() only in the active window, so the tests that check focus or press
// keys go through here.
void showActive(TMainForm& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

} // namespace

void FileVersionWindowTest::windowLayout() {
    TMainForm form(platform::systemOs(), std::nullopt);
    QCOMPARE(form.windowTitle(), QStringLiteral("File Version Information"));
    QCOMPARE(form.size(), QSize(457, 319));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.Label1->text(), QStringLiteral("文件名(&F):"));
    QCOMPARE(form.Label1->buddy(), form.FileNameEdit);
    QCOMPARE(form.FileNameEdit->width(), 332);
    QCOMPARE(form.BrowseButton->text(), QStringLiteral("浏览(&B)"));
    QCOMPARE(form.btnClose->text(), QStringLiteral("关闭(&C)"));
    QCOMPARE(form.btnClose->geometry().center().x(), form.lvVersionInfo->geometry().center().x());
    QCOMPARE(form.lvVersionInfo->height(), 257);
    QCOMPARE(form.lvVersionInfo->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
    QCOMPARE(form.lvVersionInfo->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    QCOMPARE(form.lvVersionInfo->columnWidth(0), 200);
    QCOMPARE(form.lvVersionInfo->columnWidth(1), 200);
    QVERIFY(form.lvVersionInfo->showGrid());
    QCOMPARE(form.lvVersionInfo->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(form.lvVersionInfo->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!form.lvVersionInfo->isSortingEnabled());
    QCOMPARE(form.OpenDialog->nameFilters(),
             QStringList({QStringLiteral("程序(*.exe)"), QStringLiteral("库(*.dll)"), QStringLiteral("所有文件(*)")}));
    QCOMPARE(form.FileNameEdit->text(), QString());
    QCOMPARE(form.lvVersionInfo->rowCount(), 0);
}

void FileVersionWindowTest::listing_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty Comments, no Author, no flags") << "plain.dll" << afternoon << plainRows;
    QTest::newRow("every string, Author after them, two flags, midnight")
        << "strings.exe" << midnight
        << QStringList({
               QStringLiteral("CompanyName=塔沃内尔软件公司"),
               QStringLiteral("FileDescription=进程查看器"),
               QStringLiteral("FileVersion=1.2.3.4"),
               QStringLiteral("InternalName=tarvonel"),
               QStringLiteral("LegalCopyright=? 2024 塔沃内尔"),
               QStringLiteral("LegalTrademarks=Tarvonel?"),
               QStringLiteral("OriginalFilename=strings.exe"),
               QStringLiteral("ProductName=Tarvonel 工具"),
               QStringLiteral("ProductVersion=5.6 测试版"),
               QStringLiteral("Comments=注释 with ?? outside the basic plane"),
               QStringLiteral("Author=王小明"),
               QStringLiteral("File Version=1.2.3.4"),
               QStringLiteral("Product Version=5.6.7.8"),
               QStringLiteral("File Flags=Private build, Debug"),
               QStringLiteral("Operating System=Designed for Win32 API, running on Windows/NT"),
               QStringLiteral("DateTime=2024/3/5"),
           });
    // Strings found only under the second translation are not listed, but the fixed rows still
    // are. The version parts are unsigned 16-bit numbers: 65535 and 32768 would come out negative
    // if they were read as signed.
    QTest::newRow("strings only under the second translation")
        << "second.dll" << afternoon
        << QStringList({
               QStringLiteral("File Version=65535.65535.65535.65535"),
               QStringLiteral("Product Version=0.65535.1.32768"),
               QStringLiteral("File Flags=Pre-release, Debug"),
               QStringLiteral("Operating System=Unknown"),
               QStringLiteral("DateTime=2024/3/5 14:07:08"),
           });
    // A file dated 1970 (mtime 0, as reproducible builds leave it) is found; its date is shown clamped.
    QTest::newRow("dated 1970") << "second.dll" << QDateTime::fromSecsSinceEpoch(0)
                                << QStringList({
                                       QStringLiteral("File Version=65535.65535.65535.65535"),
                                       QStringLiteral("Product Version=0.65535.1.32768"),
                                       QStringLiteral("File Flags=Pre-release, Debug"),
                                       QStringLiteral("Operating System=Unknown"),
                                       QStringLiteral("DateTime=1980/1/1"),
                                   });
    // A missing translation table empties the whole list, the fixed rows included, and listing()
    // checks that no message appears.
    QTest::newRow("no translation table") << "nolang.dll" << afternoon << QStringList();
    QTest::newRow("no fixed file information") << "nofixed.dll" << afternoon << QStringList();
}

// The constructor lists the file by itself, so the rows can be compared before show(). Comparing
// them again afterwards proves that the second run replaces the rows and does not append to them.
void FileVersionWindowTest::listing() {
    QFETCH(QString, fixture);
    QFETCH(QDateTime, modified);
    QFETCH(QStringList, rows);
    Files files;
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), files.copy(fixture, modified));
    QCOMPARE(rowsOf(form), rows);
    form.show(); // the listing runs again, with the same result
    QCOMPARE(rowsOf(form), rows);
    QCOMPARE(form.FileNameEdit->text(), files.dir.filePath(fixture));
    QVERIFY(answerer.boxes().empty());
}

// A file whose name is code page 936 bytes, not UTF-8, opened from a row of the process page:
// the box shows the name decoded, and the file the system named is read.
void FileVersionWindowTest::aFileNamedInCodePage936IsRead() {
    Files files;
    const QByteArray name = QFile::encodeName(files.dir.path()) + "/\xbf\xb4\xc3\xc5.dll"; // 看门.dll
    // The C call takes the bytes as they are, where QFile would encode a QString. Renaming keeps
    // the modification time, so plainRows still fits.
    QCOMPARE(::rename(QFile::encodeName(files.copy("plain.dll")).constData(), name.constData()), 0);
    // The temporary folder cannot remove a name that is no UTF-8 by itself.
    const std::unique_ptr<const char, void (*)(const char*)> removal(name.constData(),
                                                                      [](const char* path) { std::remove(path); });
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), text::fileNameFromBytes(name));
    QCOMPARE(form.FileNameEdit->text(), files.dir.filePath(QStringLiteral("看门.dll")));
    QCOMPARE(rowsOf(form), plainRows);
    QVERIFY(answerer.boxes().empty());
}

// A 16-bit program's resource: ANSI keys and texts, the 16-bit operating system.
void FileVersionWindowTest::sixteenBitProgram() {
    using namespace versionbuilders;
    Files files;
    Tree tree;
    // The key spells the language and code page of the translation in hex: 0x0804 and 0x03A8 (936)
    // give 080403A8.
    tree.table = QStringLiteral("080403A8");
    tree.translation = translation(0x0804, 0x03A8);
    tree.strings = {{QStringLiteral("CompanyName"), QStringLiteral("塔沃内尔软件")},
                    {QStringLiteral("Author"), QStringLiteral("王小明")}};
    // Each half of a word is one part of the version: 0x00030001 gives 3.1 and 0x0000000A gives
    // 0.10, together 3.1.0.10. The product version keeps the default of Fixed, 5.6.7.8.
    tree.fixed.fileVersionMS = 0x00030001;
    tree.fixed.fileVersionLS = 0x0000000A;
    tree.fixed.flags = 0;
    tree.fixed.os = 1;
    const QString path = files.dir.filePath(QStringLiteral("WIN16.EXE"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The high bit marks integer IDs, so this is type 16, name 1.
    QVERIFY(file.write(neFile({{0x8010, 0x8001, versionTree(tree, Layout::Win16)}})) > 0);
    // Bytes still buffered here would be written at close(), and that write would replace the
    // modification time set on the next line.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(afternoon, QFileDevice::FileModificationTime));
    file.close();
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), path);
    QCOMPARE(rowsOf(form), QStringList({
                               QStringLiteral("CompanyName=塔沃内尔软件"),
                               QStringLiteral("Author=王小明"),
                               QStringLiteral("File Version=3.1.0.10"),
                               QStringLiteral("Product Version=5.6.7.8"),
                               QStringLiteral("File Flags="),
                               QStringLiteral("Operating System=Designed for 16-bit Windows"),
                               QStringLiteral("DateTime=2024/3/5 14:07:08"),
                           }));
    QVERIFY(answerer.boxes().empty());
}

void FileVersionWindowTest::enterOnATextFileEmptiesTheListWithoutAMessage() {
    Files files;
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), files.copy("plain.dll"));
    showActive(form);
    QCOMPARE(rowsOf(form), plainRows);
    typeName(form, files.text("readme.txt"));
    QCOMPARE(form.lvVersionInfo->rowCount(), 0);
    // A file that exists lets Return move the focus on, even with nothing to list; a missing one
    // keeps it in the name box, as the next test shows.
    QVERIFY(form.BrowseButton->hasFocus());
    // A box raised by a queued event would slip past a check made at once.
    deliverPendingEvents();
    QVERIFY(answerer.boxes().empty());
    QVERIFY(!QApplication::activeModalWidget());
}

void FileVersionWindowTest::missingNameShowsTheMessageAndKeepsTheRows() {
    Files files;
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), files.copy("plain.dll"));
    showActive(form);
    const QString missing = files.dir.filePath("没有这个文件.exe");
    // The answer must be queued before Return is pressed, because the box opens and closes within
    // that key press.
    answerer.answerNextBox(QMessageBox::Ok);
    typeName(form, missing);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    const MessageBoxAnswerer::Box& box = answerer.boxes()[0];
    QCOMPARE(box.text, QStringLiteral("File ") + missing + QStringLiteral(" not found!"));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({QStringLiteral("确定")}));
    QCOMPARE(rowsOf(form), plainRows);
    // The box took the activation; the name box holds the focus once the window has it back.
    QTRY_COMPARE(form.focusWidget(), form.FileNameEdit);
    // focusWidget() names the child that has the focus within its window, even while that window
    // is inactive. hasFocus() needs the window active, so it is activated again first.
    showActive(form);
    QVERIFY(form.FileNameEdit->hasFocus());
    QCOMPARE(form.FileNameEdit->text(), missing);
}

void FileVersionWindowTest::openingOnAMissingFileLeavesTheFocusInTheNameBox() {
    Files files;
    MessageBoxAnswerer answerer;
    // A row showing a bare name is not looked up in the current folder, even where one is there.
    const QString bare = QStringLiteral("plain.dll");
    files.copy(bare);
    const QString before = QDir::currentPath();
    // From here on a lookup of the bare name in the current folder would find the copy, so the
    // "not found" message proves that none is made.
    QDir::setCurrent(files.dir.path());
    for (const QString& chosen : {files.dir.filePath("gone.dll"), bare}) {
        // Clearing makes the count below start from zero for each name. The answer is queued
        // before the form exists, because the constructor itself raises the box.
        answerer.clear();
        answerer.answerNextBox(QMessageBox::Ok);
        TMainForm form(platform::systemOs(), chosen);
        QCOMPARE(answerer.boxes().size(), size_t(1));
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("File ") + chosen + QStringLiteral(" not found!"));
        showActive(form);
        QTRY_VERIFY(form.FileNameEdit->hasFocus());
        QCOMPARE(form.FileNameEdit->text(), chosen);
        QCOMPARE(form.lvVersionInfo->rowCount(), 0);
        deliverPendingEvents();
        // Showing the form runs the listing again, yet the message must not be repeated.
        QCOMPARE(answerer.boxes().size(), size_t(1)); // no other message follows
    }
    // The current folder belongs to the whole process, and the temporary one is deleted when this
    // test ends.
    QDir::setCurrent(before);
}

void FileVersionWindowTest::browsingReplacesTheRowsAtOnce() {
    Files files;
    MessageBoxAnswerer answerer;
    TMainForm form(platform::systemOs(), files.copy("plain.dll"));
    showActive(form);
    const QString second = files.copy("second.dll");
    form.FileNameEdit->setFocus();
    QTRY_VERIFY(form.FileNameEdit->hasFocus());
    answerer.answerNextFileDialog(second);
    form.BrowseButtonClick();
    QCOMPARE(form.FileNameEdit->text(), second);
    QCOMPARE(rowsOf(form).constFirst(), QStringLiteral("File Version=65535.65535.65535.65535"));
    // second.dll lists 5 rows and plain.dll 7, so rows left over from the first file would show in
    // the count.
    QCOMPARE(form.lvVersionInfo->rowCount(), 5);
    // A cancelled dialog changes nothing.
    answerer.answerNextFileDialog(QString());
    // The empty name queued above stands for a cancelled dialog.
    form.BrowseButtonClick();
    QCOMPARE(form.FileNameEdit->text(), second);
    QCOMPARE(form.lvVersionInfo->rowCount(), 5);
    QVERIFY(answerer.boxes().empty());
}

namespace {

// What the file version window showed when a command opened it: its name box and row count.
struct Opened {
    QString fileName;
    // Stays -1 if no window was seen, which tells that case from a window with an empty list.
    int rows = -1;
};

// Triggers the action and reads the window it opens. trigger() does not return while the modal
// window is open, so a timer started beforehand does the reading from within the window's own
// event loop and then closes it.
Opened openWith(QAction* item) {
    Opened opened;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TMainForm*>(QApplication::activeModalWidget());
        // Another modal widget, or none yet, leaves the work to the next tick.
        if (!form || !form->isVisible())
            return;
        // Stopped before the click, so that no further tick handles the same window while it
        // closes.
        watcher.stop();
        opened = {form->FileNameEdit->text(), form->lvVersionInfo->rowCount()};
        form->btnClose->click();
    });
    watcher.start();
    item->trigger();
    return opened;
}

// Item views take mouse input on their viewport, and the row rectangles are in viewport
// coordinates. A real press is needed because it is what marks a list as the one used last;
// setting the current item from code does not.
void pressAt(QAbstractItemView* list, const QRect& row) {
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center());
}

} // namespace

// Runs a child process from a program with a Chinese name and checks which file the version window
// opens on, as presses move between the process list and the module list.
void FileVersionWindowTest::menuItemsFollowTheListUsedLast() {
    ProgramFolder folder;
    const QString watcher = folder.path(QStringLiteral("看门程序"));
    QFile::copy(QStringLiteral(TARVONEL_SLEEPER), watcher);
    QFile::setPermissions(watcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    child.start(watcher, QStringList());
    // Output from the child shows that it is running its own code, so its libraries are loaded by
    // the time the lists are read.
    QVERIFY(child.waitForStarted(10000) && child.waitForReadyRead(10000));
    const auto id = static_cast<std::uint32_t>(child.processId());

    auto form = std::make_unique<TProcessForm>(platform::systemOs(), folder.dir.path());
    form->show();
    ProcessPage* page = form->ProcTabSheet;
    // The child must be in the list before its row is looked up.
    page->RefreshButtonClick();
    const int process = process_list::rowWithId(page, id);
    QVERIFY(process >= 0);
    process_list::select(page, process);
    page->ProcListViewClick();
    QTreeWidget* modules = page->DllListView;
    QVERIFY(modules->topLevelItemCount() >= 2);
    // The last module is taken as a library. The comparison with `watcher` below makes sure that
    // it is not the program itself, or the two lists could not be told apart by the name opened.
    QTreeWidgetItem* library = modules->topLevelItem(modules->topLevelItemCount() - 1);
    modules->setCurrentItem(library);
    const QString libraryPath = library->text(2);
    QVERIFY(libraryPath != watcher);

    // Right after start, before any click in a list, the process list is the one used last.
    Opened opened = openWith(form->Menu.P6);
    QCOMPARE(opened.fileName, watcher);
    QCOMPARE(opened.rows, 0); // an ELF program has no version resource

    pressAt(modules, modules->visualItemRect(library));
    QVERIFY(!page->ProcListLastUsed);
    QCOMPARE(openWith(form->Menu.P6).fileName, libraryPath);
    QCOMPARE(openWith(page->RightP4).fileName, libraryPath);

    // The row is looked up again by process ID, so the press does not depend on the index found
    // earlier.
    pressAt(page->ProcListView, process_list::rectOf(page, process_list::rowWithId(page, id)));
    QVERIFY(page->ProcListLastUsed);
    QCOMPARE(openWith(form->Menu.P6).fileName, watcher);
    QCOMPARE(openWith(page->P4).fileName, watcher);

    // With no selected row in the list used last, the window opens empty and says nothing.
    page->ProcListView->clearSelection();
    MessageBoxAnswerer answerer;
    opened = openWith(form->Menu.P6);
    QCOMPARE(opened.fileName, QString());
    QCOMPARE(opened.rows, 0);
    QVERIFY(answerer.boxes().empty());

    form->state().CleanFlag = false;
    form->close();
    // The child is ended and waited for while `folder`, which holds its executable, still exists.
    child.kill();
    child.waitForFinished(5000);
}
