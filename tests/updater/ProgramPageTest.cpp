/*
 * Drives the program page as a user would, with clicks, keys, mouse moves and typed text, or by
 * calling its handlers, then reads back the rows, edits, log and focus. Each test builds its own
 * setup, so no rows pass from one to another. Two fields carry the state: UpdateCurrent is the row
 * the edits belong to, or -1 for none, and UpdateAdding is true from Add until OK succeeds or
 * Cancel is pressed. Answers to dialogs are queued on MessageBoxAnswerer before the action that
 * opens them.
 */
#include "updater/ProgramPageTest.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include "support/ChooseProcess.h"
#include "support/MessageBoxAnswerer.h"
#include "updater/ProgramSetup.h"
#include "widgets/SpinEdit.h"

using namespace tarvonel;
using namespace updater_test;

namespace {

const time_t someTime = localInstant(2024, 3, 15, 13, 45, 30);
// The commas and exclamation marks in these two messages are ASCII. The comparison is exact, so a
// full-width ！ would fail.
const QString wrongDestination = QStringLiteral("请输入正确的目标程序或路径!");
const QString noSource = QStringLiteral("源程序文件不存在,请重输!");

// A group box keeps its caption in title. Buttons and labels share no base class for theirs, so it
// is read through the "text" property, which gives an empty string where a widget has none.
QString captionOf(const QWidget* control) {
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return control->property("text").toString();
}

// QCOMPARE returns from this helper only: a mismatch is recorded, but the calling test runs on.
void expectEdits(const ProgramPage* page, const QString& source, const QString& destination, const QString& label) {
    QCOMPARE(page->AppSEdit->text(), source);
    QCOMPARE(page->AppDEdit->text(), destination);
    QCOMPARE(page->TagEdit->text(), label);
}

// The selection in the view, -1 when there is none. It is checked apart from UpdateCurrent because
// the two can differ: after showEntry(0) a row is shown with nothing selected.
int selectedRow(const ProgramPage* page) {
    const QModelIndexList selected = page->AppListBox1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void expectErrorBox(const MessageBoxAnswerer::Box& box, const QString& text) {
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, QStringLiteral("错误"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
}

// Three rows on real files: sources a.exe, b.exe, c.exe, each copied to a folder of its own.
struct ThreeRows : ProgramSetup {
    QString source[3];
    QString destination[3];
    // i = 1 gives b.exe, the folder to-b and the label 标签b. Sources and destinations all exist, so
    // OK accepts any of these rows unchanged.
    ThreeRows() {
        for (int i = 0; i < 3; ++i) {
            const QString name = QString(QChar(u'a' + i));
            source[i] = file(name + ".exe", "x", someTime);
            destination[i] = makeFolder("to-" + name);
            addRow(source[i], destination[i], QStringLiteral("标签") + name);
        }
        page->showEntry(0); // as start-up leaves it: row 0 shown, nothing selected
    }
};

} // namespace

void ProgramPageTest::controlsAsPlaced() {
    ProgramSetup s;
    ProgramPage* p = s.page;
    const struct {
        QWidget* control;
        const char* name;
        const char* caption;
        const char* hint;
    } controls[] = {
        {p->GroupBox1, "GroupBox1", " 应用程序 ", ""},
        {p->AppListBox1, "AppListBox1", "", "点击鼠标右键选择菜单"},
        {p->AppSEdit, "AppSEdit", "", "源端应用程序"},
        {p->OpenAppSButton, "OpenAppSButton", "", "浏览"},
        {p->AppDEdit, "AppDEdit", "", "目标端应用程序或路径"},
        {p->OpenAppDButton, "OpenAppDButton", "", "浏览"},
        {p->TagEdit, "TagEdit", "", "用来在左边栏中显示的文字标签"},
        {p->RemindGroupBox, "GroupBox2", " 提醒设置 ", ""},
        {p->RemindRadioButton, "RemindRadioButton", "提醒覆盖", "覆盖文件时是否要提醒"},
        {p->NoRemindRadioButton, "NoRemindRadioButton", "不提醒覆盖", "覆盖文件时是否要提醒"},
        {p->RunAppCheckBox, "RunAppCheckBox", "结束后运行", "覆盖后是否要运行"},
        {p->AppTimeCheckBox, "AppTimeCheckBox", "定时监控", "定时监控更新程序"},
        {p->AppTimeEdit, "AppTimeEdit", "", "1-10000秒"},
        {p->ApptimeL, "ApptimeL", "秒", ""},
        {p->OkBitBtn, "OkBitBtn", "确定(&O)", ""},
        {p->CancelBitBtn, "CancelBitBtn", "取消(&C)", ""},
        {p->AddBitBtn, "AddBitBtn", "增加(&A)", ""},
        {p->DelBitBtn, "DelBitBtn", "删除(&D)", ""},
    };
    for (const auto& c : controls) {
        QCOMPARE(c.control->objectName(), QString::fromLatin1(c.name));
        // An empty caption in the table means "not checked", while an empty hint is compared and
        // demands that there is no tooltip.
        if (*c.caption)
            QCOMPARE(captionOf(c.control), QString::fromUtf8(c.caption));
        QCOMPARE(c.control->toolTip(), QString::fromUtf8(c.hint));
    }
    const struct {
        const char* label;
        const char* caption;
        QWidget* buddy;
    } labels[] = {{"Label5", "源程序(&S):", p->AppSEdit},
                  {"Label6", "目标程序或路径(&D):", p->AppDEdit},
                  {"Label7", "标签(&T):", p->TagEdit}};
    for (const auto& l : labels) {
        // The labels are looked up by object name. Their buddy is the edit that takes the focus
        // when the letter after "&" is pressed with Alt.
        auto* label = p->findChild<QLabel*>(l.label);
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromUtf8(l.caption));
        QCOMPARE(label->buddy(), l.buddy);
    }

    // States at start.
    QVERIFY(p->NoRemindRadioButton->isChecked());
    QVERIFY(p->CancelBitBtn->isEnabled());
    QVERIFY(!p->AppTimeEdit->isEnabled() && !p->ApptimeL->isEnabled());
    QCOMPARE(p->AppTimeEdit->text(), QStringLiteral("10"));
    QVERIFY(p->DelBitBtn->isEnabled() && p->R1->isEnabled() && p->D2->isEnabled());
    QCOMPARE(p->UpdateCurrent, 0);
    QVERIFY(!p->UpdateAdding);
    QCOMPARE(p->AppListBox1->font().pixelSize(), 19);

    // Tab order, from the list on.
    const QList<QWidget*> order{
        p->AppListBox1,         p->AppSEdit,       p->AppDEdit,        p->TagEdit,        p->RemindRadioButton,
        p->NoRemindRadioButton, p->RunAppCheckBox, p->AppTimeCheckBox, p->AppTimeEdit,    p->OkBitBtn,
        p->CancelBitBtn,        p->AddBitBtn,      p->DelBitBtn,       p->OpenAppSButton, p->OpenAppDButton};
    // Follows the focus chain from the list and notes the expected controls in the order they turn
    // up. Other widgets on the way are passed over. The chain is a ring, so the walk ends when it
    // is back at the list or has found as many as expected.
    QList<QWidget*> seen{p->AppListBox1};
    for (QWidget* w = p->AppListBox1->nextInFocusChain(); w != p->AppListBox1 && seen.size() < order.size();
         w = w->nextInFocusChain())
        if (order.contains(w) && !seen.contains(w))
            seen << w;
    QCOMPARE(seen, order);

    // The popup menu.
    const QList<QAction*> items = p->AppPopupMenu->actions();
    // Four entries, because the separator is an action too.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0], p->R1);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[1]->objectName(), QStringLiteral("N3"));
    QCOMPARE(items[2], p->D2);
    QCOMPARE(items[3], p->A3);
    QCOMPARE(p->AppPopupMenu->defaultAction(), p->R1);
    const struct {
        QAction* item;
        const char* caption;
        QKeySequence key;
    } menu[] = {{p->R1, "运行(&R)", QKeySequence(Qt::Key_Return)},
                {p->D2, "删除(&D)", QKeySequence(Qt::Key_Delete)},
                {p->A3, "增加(&A)", QKeySequence(Qt::Key_Insert)}};
    for (const auto& m : menu) {
        QCOMPARE(m.item->text(), QString::fromUtf8(m.caption));
        QCOMPARE(m.item->shortcut(), m.key);
        QVERIFY(!m.item->icon().isNull());
    }

    // Added only now, because a list without rows has no size hint to give. The 16 pixels are a
    // fixed height, less than the 19-pixel font would ask for.
    s.addRow(s.file("a.exe", "x", someTime), s.folder.dir.path());
    QCOMPARE(p->AppListBox1->sizeHintForRow(0), 16);
}

// Each row fails at least one check and says which message comes and where the focus goes; an
// empty message means that no box may appear. The rows that fail twice fix the order: an empty
// source ends it before the missing destination is reported, and with both paths missing the
// destination is reported first.
void ProgramPageTest::okChecksInTheirOrder_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // "file", "folder", "missing" and "" stand for paths of that kind.
    QTest::newRow("empty source: silent, whatever the destination") << ""
                                                                    << "missing"
                                                                    << ""
                                                                    << "AppSEdit";
    QTest::newRow("empty destination") << "file"
                                       << "" << wrongDestination << "AppDEdit";
    QTest::newRow("destination file that does not exist yet") << "file"
                                                              << "missing" << wrongDestination << "AppDEdit";
    QTest::newRow("destination before the source") << "missing"
                                                   << "missing" << wrongDestination << "AppDEdit";
    QTest::newRow("missing source") << "missing"
                                    << "folder" << noSource << "AppSEdit";
    QTest::newRow("folder as source") << "folder"
                                      << "file" << noSource << "AppSEdit";
}

void ProgramPageTest::okChecksInTheirOrder() {
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ProgramSetup s;
    const QString file = s.file("a.exe", "x", someTime);
    const QString folder = s.makeFolder("to");
    // "missing" is a name inside the folder that is never created. Any other word, the empty one
    // included, gives an empty path.
    auto pathOf = [&](const QString& kind) {
        return kind == "file" ? file : kind == "folder" ? folder : kind == "missing" ? s.folder.path("nothing") : "";
    };
    s.addRow(file, folder);
    s.showPage();
    // Starts adding, so that a refused OK can be seen to leave that state as it was.
    s.page->AddBitBtnClick();
    // The blanks belong to the test: an empty source arrives as two spaces and must still count as
    // empty.
    s.page->AppSEdit->setText(" " + pathOf(source) + " ");
    s.page->AppDEdit->setText(pathOf(destination));
    const int logLines = s.logSize();

    MessageBoxAnswerer answerer;
    // Queued only where a box is expected; the silent row must get by without one.
    if (!message.isEmpty())
        answerer.answerNextBox(QMessageBox::Ok);
    s.page->OkBitBtn->click();

    if (message.isEmpty()) {
        QVERIFY(answerer.boxes().empty());
    } else {
        QCOMPARE(answerer.boxes().size(), size_t(1));
        expectErrorBox(answerer.boxes()[0], message);
    }
    // Asked of the form and not of the application, since a form remembers its focus widget even
    // while its window is not the active one.
    QCOMPARE(s.form->focusWidget()->objectName(), focus);
    // Nothing changed: still adding, the list still disabled, no row, no line.
    QVERIFY(s.page->UpdateAdding);
    QVERIFY(!s.page->AppListBox1->isEnabled());
    QCOMPARE(s.list().count(), 1);
    QCOMPARE(s.logSize(), logLines);
}

void ProgramPageTest::okOnAnEmptyListAdds() {
    ProgramSetup s;
    s.showPage();
    const QString source = s.file("工具.exe", "x", someTime);
    const QString folder = s.makeFolder("目标");
    // Blanks and a tab surround the path, and the row must hold it without them.
    s.page->AppSEdit->setText("  " + source + "\t");
    s.page->AppDEdit->setText(" " + folder);
    s.page->OkBitBtn->click(); // Add was never pressed

    QCOMPARE(s.list().count(), 1);
    QCOMPARE(s.list().at(0).source, source);
    QCOMPARE(s.list().at(0).destination, folder);
    QCOMPARE(s.list().at(0).label, source); // no label: the source is shown
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 增加程序页程序〖") + source + QStringLiteral("〗。"));
    QVERIFY(!s.page->UpdateAdding);
    QVERIFY(s.page->AppListBox1->isEnabled());
    // No row was current before, so the new one is selected and shown. Its label edit then holds
    // the source path, which took the place of the empty label.
    QCOMPARE(selectedRow(s.page), 0);
    QCOMPARE(s.page->UpdateCurrent, 0);
    expectEdits(s.page, source, folder, source);
    QCOMPARE(s.form->focusWidget(), s.page->AddBitBtn);
}

void ProgramPageTest::addingKeepsTheCurrentRow() {
    ThreeRows s;
    s.showPage();
    // Moving the pointer over a row is enough to make it current; the tests below use this to
    // choose one.
    s.mouse(QEvent::MouseMove, s.rowCenter(1));
    QCOMPARE(s.page->UpdateCurrent, 1);

    s.page->AddBitBtn->click();
    // Add empties the edits but leaves UpdateCurrent at 1, which is how the page finds its way
    // back after OK.
    expectEdits(s.page, "", "", "");
    QVERIFY(s.page->UpdateAdding);
    QVERIFY(!s.page->AppListBox1->isEnabled());
    QVERIFY(s.page->CancelBitBtn->isEnabled());
    QCOMPARE(s.form->focusWidget(), s.page->AppSEdit);

    const QString source = s.file("新.exe", "x", someTime);
    const QString target = s.file("旧.exe", "x", someTime);
    s.page->AppSEdit->setText(source);
    s.page->AppDEdit->setText(target);
    s.page->TagEdit->setText(QStringLiteral(" 新的 "));
    s.page->OkBitBtn->click();

    // The new row goes to the end, index 3, and its label has lost the blanks typed around it.
    QCOMPARE(s.list().count(), 4);
    QCOMPARE(s.list().at(3).source, source);
    QCOMPARE(s.list().at(3).destination, target);
    QCOMPARE(s.list().at(3).label, QStringLiteral("新的"));
    QVERIFY(!s.list().at(3).icon.value<QIcon>().isNull());
    // The row that was current before is selected and shown again.
    QCOMPARE(selectedRow(s.page), 1);
    QCOMPARE(s.page->UpdateCurrent, 1);
    expectEdits(s.page, s.source[1], s.destination[1], QStringLiteral("标签b"));
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 增加程序页程序〖") + source + QStringLiteral("〗。"));
}

void ProgramPageTest::okRewritesTheCurrentRow() {
    ThreeRows s;
    s.showPage();
    s.mouse(QEvent::MouseMove, s.rowCenter(2));
    const QString other = s.file("other.exe", "x", someTime);
    s.page->AppSEdit->setText(other);
    // The destination is an existing file this time, which OK accepts just as it does a folder.
    s.page->AppDEdit->setText(s.source[0]);
    s.page->TagEdit->clear();
    s.page->OkBitBtn->click();

    QCOMPARE(s.list().count(), 3);
    QCOMPARE(s.list().at(2).source, other);
    QCOMPARE(s.list().at(2).destination, s.source[0]);
    // A cleared label falls back to the source here too, as for a new row.
    QCOMPARE(s.list().at(2).label, other);
    QCOMPARE(s.list().at(1).source, s.source[1]);
    // The log says 修改 for a rewritten row and 增加 for a new one, so this line also shows which way
    // OK went.
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 修改程序页程序〖") + other + QStringLiteral("〗。"));
    QCOMPARE(selectedRow(s.page), 2);
    expectEdits(s.page, other, s.source[0], other);
}

// With rows but none selected, Cancel makes "no row" current; OK then keeps what the edits hold
// as a new row, which becomes the current one.
void ProgramPageTest::okWithNoCurrentRowAddsTheRow() {
    ThreeRows s;
    // The page was filled without selecting a row, and Cancel goes by the selection, not by the
    // row shown in the edits.
    s.page->CancelBitBtnClick();
    QCOMPARE(s.page->UpdateCurrent, -1);
    expectEdits(s.page, s.source[0], s.destination[0], QStringLiteral("标签a")); // the edits keep their text

    s.page->TagEdit->setText(QStringLiteral("第四"));
    s.page->OkBitBtnClick();
    QCOMPARE(s.list().count(), 4);
    QCOMPARE(s.list().at(3).label, QStringLiteral("第四"));
    QCOMPARE(s.list().at(0).label, QStringLiteral("标签a"));
    // Unlike an addition made while a row is current, this one moves to the new row, because there
    // is no earlier row to return to.
    QCOMPARE(s.page->UpdateCurrent, 3);
    QCOMPARE(selectedRow(s.page), 3);
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 增加程序页程序〖") + s.source[0] + QStringLiteral("〗。"));

    // Adding while no row is current: the new row becomes current, so a second OK rewrites it.
    s.page->AppListBox1->selectionModel()->clearSelection();
    s.page->CancelBitBtnClick();
    s.page->AddBitBtnClick();
    s.page->AppSEdit->setText(s.source[1]);
    s.page->AppDEdit->setText(s.destination[1]);
    s.page->OkBitBtnClick();
    // The first OK ended the adding and made row 4 current. This one must write to that row, so
    // the count stays at 5 and does not reach 6.
    s.page->OkBitBtnClick();
    QCOMPARE(s.list().count(), 5);
    QCOMPARE(s.page->UpdateCurrent, 4);
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 修改程序页程序〖") + s.source[1] + QStringLiteral("〗。"));

    // Delete has nothing to act on at -1.
    s.page->CancelBitBtnClick();
    s.page->AppListBox1->selectionModel()->clearSelection();
    // Called again now that nothing is selected, which is what takes UpdateCurrent to -1, as at
    // the top of this test.
    s.page->CancelBitBtnClick();
    MessageBoxAnswerer answerer;
    s.page->DelBitBtnClick();
    QVERIFY(answerer.boxes().empty());
    QCOMPARE(s.list().count(), 5);
}

void ProgramPageTest::cancelLeavesAdding() {
    ThreeRows s;
    s.showPage();
    s.mouse(QEvent::MouseMove, s.rowCenter(1));
    s.page->AddBitBtn->click();
    s.page->AppSEdit->setText("typed");
    s.page->CancelBitBtn->click();
    QVERIFY(!s.page->UpdateAdding);
    QVERIFY(s.page->AppListBox1->isEnabled());
    QCOMPARE(s.form->focusWidget(), s.page->AppListBox1);
    // The typed text is gone: with a row selected, Cancel fills the edits from it again.
    expectEdits(s.page, s.source[1], s.destination[1], QStringLiteral("标签b"));

    // With no rows at all Cancel empties the edits, whereas with rows but none selected it leaves
    // their text.
    ProgramSetup empty;
    empty.page->AppSEdit->setText("a");
    empty.page->AppDEdit->setText("b");
    empty.page->TagEdit->setText("c");
    empty.page->CancelBitBtn->click();
    expectEdits(empty.page, "", "", "");
}

void ProgramPageTest::deleteAsksAndSelectsTheFirstRow() {
    ThreeRows s;
    s.showPage();
    s.mouse(QEvent::MouseMove, s.rowCenter(2));
    MessageBoxAnswerer answerer;
    // No comes first, so the same row is still there to be deleted afterwards with Yes.
    answerer.answerNextBox(QMessageBox::No);
    s.page->DelBitBtn->click();
    QCOMPARE(answerer.boxes().size(), size_t(1));
    const MessageBoxAnswerer::Box& question = answerer.boxes()[0];
    QCOMPARE(question.text, QStringLiteral("真要删除【标签c】?"));
    QCOMPARE(question.caption, QStringLiteral("警告"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
    // The default is No, so pressing Enter at the question deletes nothing.
    QCOMPARE(question.defaultButton, QStringLiteral("否(&N)"));
    QCOMPARE(s.list().count(), 3);
    // Marks the end of the log, so that the check after the deletion sees only the lines written
    // since and would notice an extra one.
    const int lines = s.logSize();

    answerer.answerNextBox(QMessageBox::Yes);
    s.page->DelBitBtn->click();
    QCOMPARE(s.list().count(), 2);
    QCOMPARE(selectedRow(s.page), 0); // the selected row went: the first row is selected
    QCOMPARE(s.page->UpdateCurrent, 0);
    expectEdits(s.page, s.source[0], s.destination[0], QStringLiteral("标签a"));
    QCOMPARE(s.messages(lines),
             QStringList{QStringLiteral(" 删除程序页程序〖") + s.source[2] + QStringLiteral("〗。")});

    // Rows a and b are left and the first is selected after each deletion, so a goes, then b. That
    // is why the last log line names source[1].
    for (int left = 2; left > 0; --left) {
        answerer.answerNextBox(QMessageBox::Yes);
        s.page->DelBitBtnClick();
    }
    QCOMPARE(s.list().count(), 0);
    expectEdits(s.page, "", "", "");
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 删除程序页程序〖") + s.source[1] + QStringLiteral("〗。"));

    // Forgets the boxes seen so far; otherwise the check for no box would find the earlier
    // questions.
    answerer.clear();
    s.page->DelBitBtnClick(); // an empty list: no question at all
    QVERIFY(answerer.boxes().empty());
}

void ProgramPageTest::hoverAndMousePress() {
    ThreeRows s;
    s.showPage();
    // Shows that hovering over a row replaces typed text without asking.
    s.page->AppSEdit->setText("typed but not kept");
    s.mouse(QEvent::MouseMove, s.rowCenter(1));
    QCOMPARE(selectedRow(s.page), 1);
    QCOMPARE(s.page->UpdateCurrent, 1);
    expectEdits(s.page, s.source[1], s.destination[1], QStringLiteral("标签b"));

    // Below the last row is no row.
    const QPoint below(4, s.page->AppListBox1->visualRect(s.list().index(2)).bottom() + 20);
    // Confirms that the point really lies below the rows, since the checks after it would mean
    // nothing over a row.
    QVERIFY(!s.page->AppListBox1->indexAt(below).isValid());
    s.mouse(QEvent::MouseMove, below);
    QCOMPARE(s.page->UpdateCurrent, 1);
    // A click there keeps the selection and the edits, as a list box does.
    s.page->AppSEdit->setText("typed");
    s.mouse(QEvent::MouseButtonPress, below, Qt::LeftButton);
    s.mouse(QEvent::MouseButtonRelease, below, Qt::LeftButton);
    QCOMPARE(selectedRow(s.page), 1);
    QCOMPARE(s.page->AppSEdit->text(), QStringLiteral("typed"));

    // Adding disables the list: the pointer changes nothing there.
    s.page->AddBitBtnClick();
    s.mouse(QEvent::MouseMove, s.rowCenter(0));
    // The pointer is over row 0, yet row 1 stays current and the edits stay empty for the new
    // entry.
    QCOMPARE(s.page->UpdateCurrent, 1);
    expectEdits(s.page, "", "", "");
    // The list must be enabled again, or the presses below would not reach it.
    s.page->CancelBitBtnClick();

    // Switched off by hand, so that finding it enabled afterwards shows the press has done it.
    s.page->DelBitBtn->setEnabled(false);
    s.mouse(QEvent::MouseButtonPress, s.rowCenter(0), Qt::RightButton);
    QVERIFY(s.page->R1->isEnabled() && s.page->D2->isEnabled() && s.page->DelBitBtn->isEnabled());
    s.list().clear();
    s.mouse(QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
    // With the list empty, the same press switches these three off; only adding is still possible.
    QVERIFY(!s.page->R1->isEnabled() && !s.page->D2->isEnabled() && !s.page->DelBitBtn->isEnabled());
    QVERIFY(s.page->A3->isEnabled());
}

void ProgramPageTest::popupKeysActOnlyInTheList() {
    ThreeRows s;
    s.showPage();
    MessageBoxAnswerer answerer;

    // Ins and Del in an edit are the edit's own keys.
    s.page->AppSEdit->setFocus();
    // The list's shortcuts would start adding or ask to delete, and neither may happen while the
    // focus is in an edit.
    QTest::keyClick(s.page->AppSEdit, Qt::Key_Insert);
    QTest::keyClick(s.page->AppSEdit, Qt::Key_Delete);
    QVERIFY(!s.page->UpdateAdding);
    QVERIFY(answerer.boxes().empty());

    s.page->AppListBox1->setFocus();
    QTest::keyClick(s.page->AppListBox1, Qt::Key_Insert);
    QVERIFY(s.page->UpdateAdding);
    QVERIFY(!s.page->AppListBox1->isEnabled());
    // Adding has disabled the list, which would take no more keys until it is left.
    s.page->CancelBitBtnClick();

    s.mouse(QEvent::MouseMove, s.rowCenter(1));
    s.page->AppListBox1->setFocus();
    // Answering No keeps row c in place at index 2 for the step down that follows.
    answerer.answerNextBox(QMessageBox::No);
    QTest::keyClick(s.page->AppListBox1, Qt::Key_Delete);
    QCOMPARE(answerer.boxes().size(), size_t(1));
    QCOMPARE(answerer.boxes()[0].text, QStringLiteral("真要删除【标签b】?"));

    // Moving the selection with the keys makes the row current, as a click does.
    s.page->AppListBox1->setFocus();
    QTest::keyClick(s.page->AppListBox1, Qt::Key_Down);
    QCOMPARE(s.page->UpdateCurrent, 2);
    QCOMPARE(s.page->AppSEdit->text(), s.source[2]);

    // Enter runs whatever the source edit holds.
    const QString missing = s.folder.path("gone.exe");
    // No such file exists, while the current row's source does. A failure that names this path
    // therefore shows that the edit was used and not the row.
    s.page->AppSEdit->setText(missing);
    s.page->AppListBox1->setFocus();
    QTest::keyClick(s.page->AppListBox1, Qt::Key_Return);
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 运行程序〖") + missing + QStringLiteral("〗失败。"));
}

void ProgramPageTest::delInAnEmptyListNeverReachesTheProcessPage() {
    ProgramSetup s;
    const QString program = s.folder.path("program-victim");
    QVERIFY(QFile::copy(QStringLiteral(TARVONEL_SLEEPER), program));
    QProcess victim;
    victim.start(program, {});
    // Waits for the sleeper's "ready", so the process is there to be found before it is looked for
    // by name.
    QVERIFY(victim.waitForStarted(10000) && victim.waitForReadyRead(10000));
    // A process is chosen on the process page: the main menu's Del would ask to end it.
    QVERIFY(chooseProcess(s.form->ProcTabSheet, "program-victim"));

    // A press on the empty list disables D2.
    QTest::mousePress(s.page->AppListBox1->viewport(), Qt::LeftButton, {}, QPoint(5, 300));
    QTest::mouseRelease(s.page->AppListBox1->viewport(), Qt::LeftButton, {}, QPoint(5, 300));
    QVERIFY(!s.page->D2->isEnabled());
    MessageBoxAnswerer answerer;
    // A precaution: if the question did come, No would answer it, the victim would live on, and
    // the check for no box would report it.
    answerer.answerNextBox(QMessageBox::No);
    s.page->AppListBox1->setFocus();
    // A disabled action leaves its key unused, so it could travel on to the main menu. The page
    // has to stop it in the list.
    QTest::keyClick(s.page->AppListBox1, Qt::Key_Delete);
    QVERIFY(answerer.boxes().empty());
    QCOMPARE(victim.state(), QProcess::Running);
    victim.kill();
    victim.waitForFinished(10000);
}

void ProgramPageTest::browseButtonsFillTheirEdit() {
    ProgramSetup s;
    const QString source = s.file("源.exe", "x", someTime);
    const QString target = s.file("目标.exe", "x", someTime);
    MessageBoxAnswerer answerer;
    answerer.answerNextFileDialog(source);
    s.page->OpenAppSButton->click();
    QCOMPARE(s.page->AppSEdit->text(), source);
    answerer.answerNextFileDialog(target);
    s.page->OpenAppDButton->click();
    QCOMPARE(s.page->AppDEdit->text(), target);

    answerer.answerNextFileDialog(QString()); // cancelled: nothing changes
    s.page->OpenAppSButton->click();
    QCOMPARE(s.page->AppSEdit->text(), source);
    // Shows that all three dialogs were opened. Without it the cancelled case would also pass if
    // the button did nothing.
    QCOMPARE(answerer.pendingAnswers(), 0);
}

void ProgramPageTest::runByHandLogsItsOutcome() {
    ProgramSetup s;
    const QString marker = s.folder.path("ran");
    // The script leaves a file behind, which shows that it really ran and was not merely logged.
    const QString script = s.file("run.sh", "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n", someTime);
    // A shell script needs the execute bit before it can be started by its path.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    s.page->AppSEdit->setText("  " + script + " ");
    // The list is empty, so the program comes from the edit alone, and the log shows its path
    // without the blanks.
    s.page->AppListBox1DblClick();
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 运行程序〖") + script + QStringLiteral("〗。"));
    // The log line is there as soon as the handler returns, but the script runs in its own time,
    // so its file is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);

    const QString missing = s.folder.path("不存在.exe");
    s.page->AppSEdit->setText(missing);
    s.page->R1->trigger();
    QCOMPARE(s.messages().constLast(), QStringLiteral(" 运行程序〖") + missing + QStringLiteral("〗失败。"));
}

// Icon at left + 1, label at left + W - 5 (W the standard icon width); a row whose source has
// gone is not drawn at all.
void ProgramPageTest::rowsAreDrawnAsDescribed() {
    ProgramSetup s;
    // One solid colour, so that a single pixel tells whether the icon covers it.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // Appended to the list directly and not through addRow, so that the test chooses the icon.
    s.list().append({s.file("a.exe", "x", someTime), s.folder.dir.path(), QStringLiteral("WWWW"), QIcon(red)});
    s.list().append({s.folder.path("gone.exe"), s.folder.dir.path(), QStringLiteral("WWWW"), QIcon(red)});
    const int iconWidth = s.page->AppListBox1->style()->pixelMetric(QStyle::PM_LargeIconSize);
    // A colour that the drawing does not use, so a pixel that still has it was never painted.
    const QColor untouched(Qt::magenta);

    // Calls the handler on an image of one row's size, so that the result does not depend on a
    // window or on what the view paints around it.
    auto draw = [&](int row, QStyle::State state) {
        QImage image(200, 16, QImage::Format_ARGB32);
        image.fill(untouched);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(s.page->AppListBox1);
        option.rect = QRect(0, 0, 200, 16);
        option.state = QStyle::State_Enabled | QStyle::State_Active | state;
        s.page->AppListBox1DrawItem(&painter, option, row);
        painter.end();
        return image;
    };
    const QPalette palette = s.page->AppListBox1->palette();
    // Counts pixels, not columns: those that differ from the colour for x from `from` up to but
    // not including `to`, over all 16 lines. 0 means the strip has that colour throughout.
    auto columnsDifferingFrom = [](const QImage& image, QColor colour, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 16; ++y)
                count += image.pixelColor(x, y) != colour ? 1 : 0;
        return count;
    };

    const QImage plain = draw(0, {});
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    QCOMPARE(plain.pixelColor(0, 8), base);
    for (int x = 1; x <= 16; ++x)
        QCOMPARE(plain.pixelColor(x, 8), QColor(Qt::red));
    // With a standard width of 32 the label starts at column 27, and columns 17 to 26 between it
    // and the icon must show bare background.
    QCOMPARE(columnsDifferingFrom(plain, base, 17, iconWidth - 5), 0);
    QVERIFY(columnsDifferingFrom(plain, base, iconWidth - 5, 200) > 0); // the label

    const QImage selected = draw(0, QStyle::State_Selected);
    // Column 0 lies left of the icon, so it shows the background of the row.
    QCOMPARE(selected.pixelColor(0, 8), palette.color(QPalette::Active, QPalette::Highlight));

    const QImage gone = draw(1, {});
    // Even the background must be missing here: all 200 columns keep the magenta they were filled
    // with.
    QCOMPARE(columnsDifferingFrom(gone, untouched, 0, 200), 0);

    // The list box itself draws its rows through this handler, in a height of whole rows.
    s.showPage();
    // A remainder would mean that a row at the bottom is shown cut off.
    QCOMPARE(s.page->AppListBox1->viewport()->height() % 16, 0);
    const QImage shown = s.page->AppListBox1->viewport()->grab().toImage();
    // The first column of the icon in row 0, at half the row's height.
    QCOMPARE(shown.pixelColor(s.page->AppListBox1->visualRect(s.list().index(0)).left() + 1, 8), QColor(Qt::red));
}
