/*
 * Drives the monitor page of a shown window through its buttons, menu actions, keys and pointer
 * moves, then checks the list, the editor fields and the log. A test builds its own PageSetup,
 * adds rows through the fixture if it needs them, and makes one current by hovering over it. It
 * notes the log size before acting, so that only lines written afterwards are compared. Answers to
 * message boxes and file dialogs are queued before the action that opens them, because a modal box
 * holds that action until it is closed. Tests with a _data function run once for each row of its
 * table.
 */
#include "monitor/MonitorPageTest.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "monitor/MonitorFixture.h"
#include "processes/ProcessPage.h"
#include "support/ChooseProcess.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProcessListRows.h"
#include "widgets/OwnerDrawnListBox.h"

using namespace tarvonel;

namespace {

// The monitor page of a shown window, with a few real files to list.
struct PageSetup : MonitorSetup {
    // These members are initialised after the MonitorSetup base, so folder already exists when the
    // files are made in it.
    QString first = folder.makeFile("first.exe");
    QString second = folder.makeFile("second.exe");
    // A name outside ASCII takes such a path through the editor, the list and the log.
    QString third = folder.makeFile(QStringLiteral("第三.exe"));

    PageSetup() {
        form->show();
        form->selectPage(page);
        form->activateWindow();
        // Key presses and focus checks depend on an active window. A failure only warns, so tests
        // that need no focus can still give a result.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window was never active");
    }
    MonitorList& list() { return form->monitorList(); }
    // Returns -1 when nothing is selected, the same value MonitorCurrent holds when no row is
    // current.
    int selectedRow() const {
        const QModelIndexList selected = page->AppListBox->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.constFirst().row();
    }
    // The rectangle is in viewport coordinates, which is what moveTo and the clicks on the
    // viewport expect.
    QRect rowRect(int row) const { return page->AppListBox->visualRect(form->monitorList().index(row)); }
    void hover(int row) { moveTo(rowRect(row).center()); }
    // A move of the pointer over the list, no button held; QTest would only move the cursor.
    void moveTo(const QPoint& point) {
        // An item view gets its mouse events through its viewport, so the event goes there and not
        // to the list widget itself.
        QWidget* viewport = page->AppListBox->viewport();
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers at once, so the effects of the move can be checked as soon as hover
        // returns.
        QApplication::sendEvent(viewport, &move);
    }
    // The fixed point is meant to lie below the rows, so the press hits none. It is used with at
    // most two rows in the list.
    void pressOnList(Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(page->AppListBox->viewport(), button, {}, QPoint(5, 300));
        QTest::mouseRelease(page->AppListBox->viewport(), button, {}, QPoint(5, 300));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        // The focus comes first because the popup menu's shortcuts act only while the list has it.
        page->AppListBox->setFocus();
        QTest::keyClick(page->AppListBox, static_cast<Qt::Key>(key), modifiers);
    }
    int logSize() const { return static_cast<int>(lines().size()); }
};

// Joins the three stored fields so that one comparison covers a whole row. Mode is text: "0" is
// open and "1" is close, so a row reads like "path | label | 1".
QString entryText(const MonitorEntry& entry) { return entry.path + " | " + entry.label + " | " + entry.mode; }

} // namespace

// OK is pressed without Add before it. With no rows there is no current one to change, so the
// editor becomes a new row, which is then selected.
void MonitorPageTest::okOnAnEmptyListAdds() {
    PageSetup s;
    const int before = s.logSize();
    s.page->AppEdit->setText("  " + s.first + " ");
    s.page->TextEdit->setText("  ");
    s.page->CloseRadioButton->setChecked(true);
    QTest::mouseClick(s.page->OkButton, Qt::LeftButton);

    QCOMPARE(s.list().count(), 1);
    // Trimmed, and an empty label shows the path.
    QCOMPARE(entryText(s.list().at(0)), s.first + " | " + s.first + " | 1");
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 增加监控页程序〖") + s.first + "〗。"});
    QCOMPARE(s.selectedRow(), 0);
    QCOMPARE(s.page->MonitorCurrent, 0);
    QVERIFY(!s.page->MonitorAdding);
    QCOMPARE(s.page->AppEdit->text(), s.first);
    QVERIFY(s.page->AppListBox->isEnabled());
}

// The name is joined to the test folder, and an empty name stands for blanks in the edit. A path
// that is no file brings an error box, while blanks are refused without one.
void MonitorPageTest::okRefusesWhatIsNoExistingFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("message");
    QTest::newRow("a folder") << "folder" << false << true;
    QTest::newRow("a missing file while adding") << "missing.exe" << true << true;
    QTest::newRow("blanks only") << "" << false << false;
    QTest::newRow("blanks only while adding") << "" << true << false;
}

void MonitorPageTest::okRefusesWhatIsNoExistingFile() {
    QFETCH(QString, name);
    QFETCH(bool, adding);
    QFETCH(bool, message);
    PageSetup s;
    // The folder really exists, so it is refused for not being a file and not for being missing.
    QDir(s.folderPath()).mkdir("folder");
    s.addRow(s.first, "0");
    // With row 0 current and no addition under way, an accepted OK would change this row, which
    // the check of its text below would show.
    s.hover(0);
    if (adding)
        s.page->AddButtonClick();
    const int before = s.logSize();
    s.page->AppEdit->setText(name.isEmpty() ? QStringLiteral(" \t ") : s.folderPath() + '/' + name);

    MessageBoxAnswerer answerer;
    // Queued for the silent cases too: an unexpected box is then answered and counted instead of
    // holding up the test.
    answerer.answerNextBox(QMessageBox::Ok);
    s.page->OkButtonClick();
    if (message) {
        QCOMPARE(answerer.boxes().size(), size_t(1));
        QCOMPARE(answerer.boxes()[0].text, QStringLiteral("应用程序文件不存在,请重输!"));
        QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("错误"));
        QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
        QCOMPARE(answerer.boxes()[0].buttons, QStringList{QStringLiteral("确定")});
    } else {
        QVERIFY(answerer.boxes().empty());
    }
    // Nothing else changes: the page stays in its state.
    QCOMPARE(s.list().count(), 1);
    QCOMPARE(entryText(s.list().at(0)), s.first + " | " + s.first + " | 0");
    QCOMPARE(s.page->MonitorAdding, adding);
    QCOMPARE(s.page->AppListBox->isEnabled(), !adding);
    QCOMPARE(s.messagesAfter(before), QStringList());
    // The focus ends in the path edit, ready for the path to be typed again.
    QCOMPARE(s.form->focusWidget(), s.page->AppEdit);
}

void MonitorPageTest::anAdditionKeepsThePreviousRowSelected() {
    PageSetup s;
    s.addRow(s.first, "0", QStringLiteral("一"));
    s.addRow(s.second, "1", QStringLiteral("二"));
    // Row 1 becomes current before the addition starts, which makes it the row to come back to.
    s.hover(1);
    QTest::mouseClick(s.page->AddButton, Qt::LeftButton);
    QVERIFY(s.page->MonitorAdding);
    QVERIFY(!s.page->AppListBox->isEnabled());
    QCOMPARE(s.page->AppEdit->text(), QString());
    QCOMPARE(s.page->TextEdit->text(), QString());

    s.page->AppEdit->setText(s.third);
    s.page->TextEdit->setText(QStringLiteral(" 第三个 "));
    // The new row is open while row 1 is close. The Close button found checked later therefore
    // comes from reloading row 1 and is not left over from this editor state.
    s.page->OpenRadioButton->setChecked(true);
    const int before = s.logSize();
    QTest::mouseClick(s.page->OkButton, Qt::LeftButton);

    QCOMPARE(s.list().count(), 3);
    QCOMPARE(entryText(s.list().at(2)), s.third + QStringLiteral(" | 第三个 | 0"));
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 增加监控页程序〖") + s.third + "〗。"});
    // The row current before the addition is selected and shown again, in its own mode.
    QCOMPARE(s.selectedRow(), 1);
    QCOMPARE(s.page->MonitorCurrent, 1);
    QCOMPARE(s.page->AppEdit->text(), s.second);
    QCOMPARE(s.page->TextEdit->text(), QStringLiteral("二"));
    QVERIFY(s.page->CloseRadioButton->isChecked());
    QVERIFY(s.page->AppListBox->isEnabled());
    QVERIFY(!s.page->MonitorAdding);
    // The same program may be listed twice.
    s.page->AddButtonClick();
    s.page->AppEdit->setText(s.third);
    s.page->OkButtonClick();
    QCOMPARE(s.list().count(), 4);
    QCOMPARE(s.list().at(3).path, s.third);
}

// Adding does not depend on the Add button: with MonitorCurrent at -1, OK appends. As there is no
// previous row to return to, the new one becomes current.
void MonitorPageTest::okWithNoCurrentRowAddsAndSelectsTheNewRow() {
    PageSetup s;
    s.addRow(s.first, "0");
    s.addRow(s.second, "0");
    // Cancel before any row was touched: nothing selected, so no row is current.
    s.page->CancelButtonClick();
    QCOMPARE(s.page->MonitorCurrent, -1);

    s.page->AppEdit->setText(s.third);
    s.page->CloseRadioButton->setChecked(true);
    const int before = s.logSize();
    s.page->OkButtonClick();
    QCOMPARE(s.list().count(), 3);
    // Both older rows must keep their contents, since the editor's text may not land in either of
    // them.
    QCOMPARE(entryText(s.list().at(0)), s.first + " | " + s.first + " | 0");
    QCOMPARE(entryText(s.list().at(1)), s.second + " | " + s.second + " | 0");
    QCOMPARE(entryText(s.list().at(2)), s.third + " | " + s.third + " | 1");
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 增加监控页程序〖") + s.third + "〗。"});
    QCOMPARE(s.selectedRow(), 2);
    QCOMPARE(s.page->MonitorCurrent, 2);

    // A second OK now changes that row instead of adding it again.
    s.page->TextEdit->setText(QStringLiteral("改过"));
    s.page->OkButtonClick();
    QCOMPARE(s.list().count(), 3);
    QCOMPARE(s.list().at(2).label, QStringLiteral("改过"));
}

// The first "rows" files are listed and row "current" is deleted. Afterwards row 0 is selected, or
// -1 if the list is empty; answering no keeps the current row.
void MonitorPageTest::deleting_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("selectedAfter");
    // Row 2 goes and rows 0 and 1 stay; the selection jumps to row 0, not to the neighbouring row
    // 1.
    QTest::newRow("the last of three") << 3 << 2 << true << QStringList{"first", "second"} << 0;
    QTest::newRow("the middle one") << 3 << 1 << true << QStringList{"first", "third"} << 0;
    QTest::newRow("answered no") << 3 << 1 << false << QStringList{"first", "second", "third"} << 1;
    QTest::newRow("the only row") << 1 << 0 << true << QStringList{} << -1;
}

void MonitorPageTest::deleting() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, yes);
    QFETCH(QStringList, remaining);
    QFETCH(int, selectedAfter);
    PageSetup s;
    const QStringList paths{s.first, s.second, s.third};
    const QStringList labels{"first", "second", "third"};
    // The labels differ from the paths, so a text that names the wrong one of the two is noticed.
    for (int i = 0; i < rows; ++i)
        s.addRow(paths[i], "0", labels[i]);
    s.hover(current);
    const int before = s.logSize();

    MessageBoxAnswerer answerer;
    answerer.answerNextBox(yes ? QMessageBox::Yes : QMessageBox::No);
    QTest::mouseClick(s.page->DelButton, Qt::LeftButton);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("真要删除【") + labels[current] + QStringLiteral("】?"));
    QCOMPARE(answerer.boxes()[0].caption, QStringLiteral("警告"));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Question);
    QCOMPARE(answerer.boxes()[0].buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
    // No is the default, so a hasty Enter deletes nothing.
    QCOMPARE(answerer.boxes()[0].defaultButton, QStringLiteral("否(&N)"));

    QStringList shown;
    for (const MonitorEntry& entry : s.list().rows())
        shown << entry.label;
    QCOMPARE(shown, remaining);
    QCOMPARE(s.selectedRow(), selectedAfter);
    if (!yes) {
        QCOMPARE(s.messagesAfter(before), QStringList());
        return;
    }
    // The question names the label, the log line the path.
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 删除监控页程序〖") + paths[current] + "〗。"});
    if (remaining.isEmpty()) {
        QCOMPARE(s.page->AppEdit->text(), QString());
        QCOMPARE(s.page->TextEdit->text(), QString());
        // Nothing is current any more: Delete asks nothing.
        answerer.answerNextBox(QMessageBox::Yes);
        s.page->DelButtonClick();
        // The count is still the one box from the deletion above; a second question would have
        // made it 2.
        QCOMPARE(answerer.boxes().size(), size_t(1));
    } else {
        // Every case that deletes and leaves rows keeps the first file, so row 0 must show its
        // path.
        QCOMPARE(s.page->MonitorCurrent, 0);
        QCOMPARE(s.page->AppEdit->text(), s.first);
    }
}

void MonitorPageTest::cancelOnAnEmptyListLeavesModeClose() {
    PageSetup s;
    // Open is checked at the start, so finding Close checked at the end shows that cancelling
    // changed it.
    QVERIFY(s.page->OpenRadioButton->isChecked());
    s.page->AddButtonClick();
    s.page->AppEdit->setText(s.first);
    s.page->TextEdit->setText("label");
    QTest::mouseClick(s.page->CancelButton, Qt::LeftButton);
    QCOMPARE(s.page->AppEdit->text(), QString());
    QCOMPARE(s.page->TextEdit->text(), QString());
    QVERIFY(s.page->CloseRadioButton->isChecked());
    QVERIFY(!s.page->OpenRadioButton->isChecked());
    QVERIFY(!s.page->MonitorAdding);
    QVERIFY(s.page->AppListBox->isEnabled());
    QCOMPARE(s.list().count(), 0);
}

namespace {

// Grabs the viewport as it is drawn. Callers use viewport coordinates as pixel positions, which
// match at a device pixel ratio of 1.
QImage listImage(PageSetup& s) {
    s.page->AppListBox->doItemsLayout(); // rows added a moment ago are laid out at the next event
    QImage image = s.page->AppListBox->viewport()->grab().toImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

// The colour in the middle of the mode ball of a row.
QColor ballColour(PageSetup& s, int row) {
    const QRect r = s.rowRect(row);
    // The ball's picture starts at left + 32 - 8 and is 16 pixels wide, so 8 more reaches its
    // middle: x = 32 for a row starting at 0. The middle row of pixels is likewise top + 8.
    return listImage(s).pixelColor(r.left() + 32 - 8 + 8, r.top() + 8);
}

// The limits allow for shading, yet need one strong and one weak channel. Pure blue (0, 0, 255)
// passes here and pure red in isRed, while white passes neither because its red and blue are both
// 255.
bool isBlue(const QColor& c) { return c.blue() > 150 && c.red() < 120; }
bool isRed(const QColor& c) { return c.red() > 150 && c.blue() < 120; }

} // namespace

void MonitorPageTest::openFromThePopupMenuStoresTheEditorInModeOpen() {
    PageSetup s;
    s.addRow(s.first, "0");
    s.addRow(s.second, "1", QStringLiteral("看门"));
    QVERIFY(isRed(ballColour(s, 1)));
    s.hover(1);
    // The editor holds mode close here, so the "0" stored below comes from the menu action and not
    // from the radio buttons.
    QVERIFY(s.page->CloseRadioButton->isChecked());
    s.page->TextEdit->setText(QStringLiteral("新标签"));
    const int before = s.logSize();
    // The action works on the current row and stores the edited label along with the mode.
    s.page->O1->trigger();

    QCOMPARE(entryText(s.list().at(1)), s.second + QStringLiteral(" | 新标签 | 0"));
    QCOMPARE(entryText(s.list().at(0)), s.first + " | " + s.first + " | 0");
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 修改程序〖") + s.second + "〗。"});
    QVERIFY(isBlue(ballColour(s, 1)));

    s.page->C2->trigger();
    QCOMPARE(s.list().at(1).mode, QStringLiteral("1"));
    QVERIFY(isRed(ballColour(s, 1)));
}

void MonitorPageTest::hoverAndPressFollowTheRows() {
    PageSetup s;
    s.pressOnList();
    // Menu actions and buttons share no base class with isEnabled, so the state is read as a
    // property of QObject. The object name tells which control failed.
    for (const QObject* control : std::initializer_list<const QObject*>{s.page->N1, s.page->D1, s.page->DelButton})
        QVERIFY2(!control->property("enabled").toBool(), qPrintable(control->objectName()));
    QVERIFY(s.page->A1->isEnabled() && s.page->O1->isEnabled() && s.page->C2->isEnabled());

    s.addRow(s.first, "0", "first");
    s.addRow(s.second, "1", "second");
    // The enabled states are brought up to date by a press of the right button as well, not just
    // the left one.
    s.pressOnList(Qt::RightButton);
    for (const QObject* control : std::initializer_list<const QObject*>{s.page->N1, s.page->D1, s.page->DelButton})
        QVERIFY2(control->property("enabled").toBool(), qPrintable(control->objectName()));

    s.hover(1);
    QCOMPARE(s.selectedRow(), 1);
    QCOMPARE(s.page->MonitorCurrent, 1);
    QCOMPARE(s.page->AppEdit->text(), s.second);
    // Moving over the current row again reloads it: typing is lost.
    s.page->AppEdit->setText("typed");
    s.hover(1);
    QCOMPARE(s.page->AppEdit->text(), s.second);
    // Below the last row nothing changes.
    s.page->AppEdit->setText("typed");
    s.moveTo(QPoint(5, s.rowRect(1).bottom() + 40));
    QCOMPARE(s.page->AppEdit->text(), QStringLiteral("typed"));
    QCOMPARE(s.selectedRow(), 1);
    // A press there keeps the selection too.
    s.pressOnList();
    QCOMPARE(s.selectedRow(), 1);
    // The arrow keys choose a row as a click does.
    s.key(Qt::Key_Up);
    QCOMPARE(s.page->MonitorCurrent, 0);
    QCOMPARE(s.page->AppEdit->text(), s.first);
    QVERIFY(s.page->OpenRadioButton->isChecked());
}

void MonitorPageTest::aModeOfNeitherKindChecksNoRadioButton() {
    PageSetup s;
    // The list takes a mode that is neither "0" nor "1" as it stands.
    s.addRow(s.first, "7");
    s.hover(0);
    QVERIFY(!s.page->OpenRadioButton->isChecked());
    QVERIFY(!s.page->CloseRadioButton->isChecked());
    // Drawn as close.
    QVERIFY(isRed(ballColour(s, 0)));
}

void MonitorPageTest::rowsAreDrawnByIconBallAndLabel() {
    PageSetup s;
    // A plain green icon lets the edges of the drawn icon be found by exact colour.
    QPixmap green(16, 16);
    green.fill(Qt::green);
    s.addRow(s.first, "0", QStringLiteral("标签"));
    s.list().replace(0, {s.first, QStringLiteral("标签"), "0", QIcon(green)});
    // No such file is made. The row lies between two existing ones, which shows that it still
    // takes up its place while staying blank.
    s.addRow(s.folderPath() + "/gone.exe", "1", "gone");
    s.addRow(s.second, "1", "second");
    const QImage image = listImage(s);
    const QColor base = s.page->AppListBox->palette().color(QPalette::Base);
    // Reports whether anything was painted in an area. It serves both ways: for gaps that must
    // stay empty and for the label that must be there.
    auto differsFromBase = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != base)
                    return true;
        return false;
    };
    const QRect first = s.rowRect(0);
    const int top = first.top();
    // The icon at (left + 1, top), in its own 16 x 16.
    QCOMPARE(image.pixelColor(first.left() + 1, top), QColor(Qt::green));
    // The icon covers columns left + 1 to left + 16. Two opposite corners are green, and the
    // columns just outside, left and left + 17, show the background.
    QCOMPARE(image.pixelColor(first.left() + 16, top + 15), QColor(Qt::green));
    QCOMPARE(image.pixelColor(first.left(), top + 8), base);
    QCOMPARE(image.pixelColor(first.left() + 17, top + 8), base);
    // The ball in the middle of its picture at left + W - 8, W being 32; the label from left + 2W - 15.
    QVERIFY(isBlue(image.pixelColor(first.left() + 24 + 8, top + 8)));
    // The ball's picture starts at 32 - 8 = 24, so the 7 columns from 17 to 23 stay empty.
    QVERIFY(!differsFromBase(QRect(first.left() + 17, top, 24 - 17, 16)));
    // The ball's picture ends before 24 + 16 = 40 and the label starts at 2 * 32 - 15 = 49, which
    // leaves the 9 columns from 40 to 48 empty.
    QVERIFY(!differsFromBase(QRect(first.left() + 24 + 16, top, 49 - 24 - 16, 16)));
    QVERIFY(differsFromBase(QRect(first.left() + 49, top, 40, 16)));
    // A row whose file is missing is not drawn at all.
    QVERIFY(!differsFromBase(s.rowRect(1)));
    QVERIFY(isRed(image.pixelColor(s.rowRect(2).left() + 24 + 8, s.rowRect(2).top() + 8)));
}

void MonitorPageTest::popupShortcutsActWhileTheListHasTheFocus() {
    PageSetup s;
    // A program that can really be started, because the Return key below runs it.
    const QString program = s.sleeperNamed(QStringLiteral("监控页运行程序"));
    s.addRow(program, "0", "watch");
    s.addRow(s.first, "0", "first");
    s.hover(0);

    int before = s.logSize();
    s.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(s.list().at(0).mode, QStringLiteral("1"));
    s.key(Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(s.list().at(0).mode, QStringLiteral("0"));
    // Two equal lines are expected, one for each of the two mode changes.
    QCOMPARE(s.messagesAfter(before),
             QStringList(2, QStringLiteral(" 修改程序〖") + program + "〗。"));

    MessageBoxAnswerer answerer;
    // Answering no keeps row 0 in the list for the run that follows.
    answerer.answerNextBox(QMessageBox::No);
    s.key(Qt::Key_Delete);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("真要删除【watch】?"));
    QCOMPARE(s.list().count(), 2);

    before = s.logSize();
    s.key(Qt::Key_Return);
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 运行程序〖") + program + "〗。"});
    QVERIFY(s.waitForProcessOf(program) != 0);

    s.key(Qt::Key_Insert);
    QVERIFY(s.page->MonitorAdding);
    QVERIFY(!s.page->AppListBox->isEnabled());
    // The same keys in an edit are the edit's own.
    s.page->CancelButtonClick();
    s.hover(1);
    s.page->AppEdit->setFocus();
    QTest::keyClick(s.page->AppEdit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(s.page->AppEdit, Qt::Key_Delete);
    // Ctrl+C in the edit left the mode at open, and Delete asked nothing: the one box counted next
    // is the earlier one.
    QCOMPARE(s.list().at(1).mode, QStringLiteral("0"));
    QCOMPARE(answerer.boxes().size(), size_t(1));
}

void MonitorPageTest::delInAnEmptyListNeverReachesTheProcessPage() {
    PageSetup s;
    const std::uint32_t id = s.start(s.sleeperNamed("monitor-victim"));
    QVERIFY(id);
    // A process is chosen on the process page: the main menu's Del would ask to end it.
    QVERIFY(chooseProcess(s.form->ProcTabSheet, "monitor-victim"));

    s.pressOnList(); // no rows: D1 is disabled
    QVERIFY(!s.page->D1->isEnabled());
    MessageBoxAnswerer answerer;
    // If a box did open, no would be the answer, so the process would not be ended by it.
    answerer.answerNextBox(QMessageBox::No);
    // A box would hold the key's press until the answerer had answered it.
    s.key(Qt::Key_Delete);
    QVERIFY(answerer.boxes().empty());
    QVERIFY(s.isRunning(id));
}

void MonitorPageTest::runningByHandLogsWhatHappened() {
    PageSetup s;
    const QString program = s.sleeperNamed("monitor-by-hand");
    const QString missing = s.folderPath() + "/missing.exe";
    // The mode is close, yet a double click starts the program: running by hand does not depend on
    // the mode.
    s.addRow(program, "1");
    s.hover(0);
    int before = s.logSize();
    QTest::mouseDClick(s.page->AppListBox->viewport(), Qt::LeftButton, {}, s.rowRect(0).center());
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 运行程序〖") + program + "〗。"});
    // The log line alone does not prove a start, so the process itself is looked for too.
    QVERIFY(s.waitForProcessOf(program) != 0);

    // Whatever the edit holds is run; one that cannot be is logged as failed, never as run.
    s.page->AppEdit->setText(" " + missing + " ");
    before = s.logSize();
    // The log names the path without the blanks around it, so the edit is trimmed before the run.
    s.page->N1->trigger();
    QCOMPARE(s.messagesAfter(before), QStringList{QStringLiteral(" 运行程序〖") + missing + "〗失败。"});
}

void MonitorPageTest::browsingFillsThePath() {
    PageSetup s;
    s.page->AppEdit->setText("typed");
    MessageBoxAnswerer answerer;
    // A dialog that ends without a file name must leave the typed path alone.
    answerer.answerNextFileDialog(QString());
    QTest::mouseClick(s.page->OpenAppBut, Qt::LeftButton);
    QCOMPARE(s.page->AppEdit->text(), QStringLiteral("typed"));
    answerer.answerNextFileDialog(s.third);
    QTest::mouseClick(s.page->OpenAppBut, Qt::LeftButton);
    QCOMPARE(s.page->AppEdit->text(), s.third);
    // Both queued answers were used up, so each click did open a dialog. Without this, the first
    // check would also pass if the button did nothing.
    QCOMPARE(answerer.pendingAnswers(), 0);
}
