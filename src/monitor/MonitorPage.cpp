#include "monitor/MonitorPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QStringList>
#include <QToolButton>

#include "eventlog/EventLog.h"
#include "eventlog/LogMessages.h"
#include "lists/MonitorList.h"
#include "monitor/MonitorWatch.h"
#include "platform/ExecuteFile.h"
#include "text/IntervalText.h"
#include "text/ShownName.h"
#include "text/TextTrim.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/ListEditorParts.h"
#include "widgets/MessageBox.h"
#include "widgets/NoteLabel.h"
#include "widgets/OwnerDrawnListBox.h"
#include "widgets/PageContext.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"
#include "widgets/RunModal.h"

namespace tarvonel {

using namespace widgets;

MonitorPage::MonitorPage(MonitorList& list, PageContext& context, MonitorWatch& watch, QWidget* parent)
    : QWidget(parent), list_(list), context_(context), watch_(watch) {
    setObjectName("MonitorPage");

    // The ball at W - 8, the label at 2W - 15.
    const ListGroup group = makeListGroup(this, "GroupBox", "AppListBox", {RowOffset{1, -8}, RowOffset{2, -15}});
    GroupBox = group.group;
    AppListBox = group.list;
    AppListBox->setModel(&list_);

    auto* editor = new QWidget(this);
    AppEdit = makeEdit(editor, "AppEdit", QStringLiteral("应用程序"));
    auto* label1 = makeLabel(editor, "Label1", QStringLiteral("程序(&P):"), AppEdit);
    OpenAppBut = makeGlyphButton(editor, "OpenAppBut", ImageOpen, QStringLiteral("浏览"));
    TextEdit = makeEdit(editor, "TextEdit", QStringLiteral("用来在左边栏中显示的文字标签"));
    auto* label2 = makeLabel(editor, "Label2", QStringLiteral("标签(&T):"), TextEdit);

    GroupB = makeGroupBox(editor, "GroupB", QStringLiteral(" 状态设置 "));
    OpenRadioButton = makeRadioButton(GroupB, "OpenRadioButton", QStringLiteral("打开"));
    CloseRadioButton = makeRadioButton(GroupB, "CloseRadioButton", QStringLiteral("关闭"));
    OpenRadioButton->setChecked(true);
    // A red warning and a blue note, readable on a light or a dark window alike.
    auto* label3 = new NoteLabel(QStringLiteral("注意:"), Qt::red, GroupB);
    label3->setObjectName("Label3");
    auto* label4 = new NoteLabel(QStringLiteral("打开:发现应用程序未运行则运行\n\n关闭:发现应用程序已运行则关闭"),
                                 Qt::blue, GroupB);
    label4->setObjectName("Label4");
    auto* modeLayout = new QGridLayout(GroupB);
    modeLayout->setContentsMargins(6, 4, 6, 4);
    modeLayout->addWidget(OpenRadioButton, 0, 0);
    modeLayout->addWidget(CloseRadioButton, 1, 0);
    modeLayout->addWidget(label3, 0, 1, Qt::AlignTop);
    modeLayout->addWidget(label4, 0, 2, 2, 1);
    modeLayout->setColumnStretch(2, 1);

    const TimedControls timed = makeTimedControls(editor, {"AppRunTimeCheckBox", "AppRunTimeEdit", "AppRunTimeL"},
                                                  QStringLiteral("定时监控"), QStringLiteral("定时监控进程"));
    AppRunTimeCheckBox = timed.box;
    AppRunTimeEdit = timed.interval;
    AppRunTimeL = timed.unit;

    OkButton = makeButton(editor, "OkButton", QStringLiteral("确定(&O)"));
    CancelButton = makeButton(editor, "CancelButton", QStringLiteral("取消(&C)"));
    CancelButton->setEnabled(false);
    AddButton = makeButton(editor, "AddButton", QStringLiteral("增加(&A)"));
    DelButton = makeButton(editor, "DelButton", QStringLiteral("删除(&D)"));

    auto* editorLayout = new QGridLayout(editor);
    editorLayout->setContentsMargins(8, 8, 8, 8);
    editorLayout->setVerticalSpacing(6);
    editorLayout->addWidget(label1, 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(AppEdit, 1);
    pathRow->addWidget(OpenAppBut);
    editorLayout->addLayout(pathRow, 0, 1);
    editorLayout->addWidget(label2, 1, 0);
    editorLayout->addWidget(TextEdit, 1, 1);
    editorLayout->addWidget(GroupB, 2, 0, 1, 2);
    auto* timerRow = new QHBoxLayout;
    timerRow->addWidget(AppRunTimeCheckBox);
    timerRow->addWidget(AppRunTimeEdit);
    timerRow->addWidget(AppRunTimeL);
    timerRow->addStretch(1);
    editorLayout->addLayout(timerRow, 3, 0, 1, 2);
    editorLayout->setRowStretch(4, 1);
    editorLayout->addLayout(editorButtonRow({OkButton, CancelButton, AddButton, DelButton}), 5, 0, 1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox);
    layout->addWidget(editor, 1);

    setTabOrder(AppListBox, AppEdit);
    setTabOrder(AppEdit, TextEdit);
    setTabOrder(TextEdit, OpenRadioButton);
    setTabOrder(OpenRadioButton, CloseRadioButton);
    setTabOrder(CloseRadioButton, AppRunTimeCheckBox);
    setTabOrder(AppRunTimeCheckBox, AppRunTimeEdit);
    setTabOrder(AppRunTimeEdit, OkButton);
    setTabOrder(OkButton, CancelButton);
    setTabOrder(CancelButton, AddButton);
    setTabOrder(AddButton, DelButton);
    setTabOrder(DelButton, OpenAppBut);

    AppRunTimer = watch_.AppRunTimer;

    buildPopupMenu();

    AppListBox->setDrawItem([this](QPainter* canvas, const QStyleOptionViewItem& option, int row) {
        AppListBoxDrawItem(canvas, option, row);
    });
    AppListBox->setPopupMenu(PopupMenu);
    connectGuarded(AppListBox, &OwnerDrawnListBox::userSelected, this, [this] { AppListBoxClick(); });
    connectGuarded(AppListBox, &OwnerDrawnListBox::hovered, this, [this](int row) { AppListBoxMouseMove(row); });
    connectGuarded(AppListBox, &OwnerDrawnListBox::mouseWentDown, this, [this] { AppListBoxMouseDown(); });
    connectGuarded(AppListBox, &OwnerDrawnListBox::doubleClickedAnywhere, this, [this] { AppListBoxDblClick(); });
    connectGuarded(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connectGuarded(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connectGuarded(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connectGuarded(DelButton, &QPushButton::clicked, this, [this] { DelButtonClick(); });
    connectGuarded(OpenAppBut, &QToolButton::clicked, this, [this] { OpenAppButClick(); });
    for (QLineEdit* edit : {AppEdit, TextEdit})
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { AppEditChange(); });

    connectGuarded(AppRunTimeCheckBox, &QCheckBox::toggled, this, [this](bool) { AppRunTimeCheckBoxClick(); });
    connectGuarded(AppRunTimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { AppRunTimeEditChange(); });
    connect(&watch_, &MonitorWatch::passFinished, this, &MonitorPage::passFinished);
}

void MonitorPage::buildPopupMenu() {
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    // The keypad's Enter and the main one.
    N1 = addPopupItem(PopupMenu, "N1", QStringLiteral("运行(&R)"), ImageProgram,
                      {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    // Marks the item that does the same as a double click on the list: both call
    // AppListBoxDblClick.
    PopupMenu->setDefaultAction(N1);
    PopupMenu->addSeparator()->setObjectName("N2");
    D1 = addPopupItem(PopupMenu, "D1", QStringLiteral("删除(&D)"), ImageDelete, {QKeySequence(Qt::Key_Delete)});
    A1 = addPopupItem(PopupMenu, "A1", QStringLiteral("增加(&A)"), ImageAdd, {QKeySequence(Qt::Key_Insert)});
    PopupMenu->addSeparator()->setObjectName("N9");
    O1 = addPopupItem(PopupMenu, "O1", QStringLiteral("打开(&O)"), ImageOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    C2 = addPopupItem(PopupMenu, "C2", QStringLiteral("关闭(&C)"), ImageClose, {QKeySequence(Qt::CTRL | Qt::Key_C)});

    connectGuarded(N1, &QAction::triggered, this, [this] { AppListBoxDblClick(); });
    connectGuarded(D1, &QAction::triggered, this, [this] { DelButtonClick(); });
    connectGuarded(A1, &QAction::triggered, this, [this] { AddButtonClick(); });
    connectGuarded(O1, &QAction::triggered, this, [this] { O1Click(); });
    connectGuarded(C2, &QAction::triggered, this, [this] { C2Click(); });

    delInList_ = makeDelInListAction(this, "DelInMonitorList");
}

void MonitorPage::routeShortcuts(ShortcutRouter& router) {
    for (QAction* item : {N1, D1, A1, O1, C2, delInList_})
        router.addPopupItem(AppListBox, item);
}

// ---- the editor: making a row current, adding, changing, deleting, running by hand -------------

void MonitorPage::showEntry(int row) {
    // Fills the editor only: MonitorCurrent and MonitorAdding stay as they were. The caller must
    // pass an existing row, as the range is not checked here. Unlike showMode, a mode other than
    // open checks the close button.
    const MonitorEntry& entry = list_.at(row);
    AppEdit->setText(entry.path);
    TextEdit->setText(entry.label);
    if (entry.mode == QLatin1String(monitorModeOpen))
        OpenRadioButton->setChecked(true);
    else
        CloseRadioButton->setChecked(true);
}

void MonitorPage::showMode(const QString& mode) {
    if (mode == QLatin1String(monitorModeOpen)) {
        OpenRadioButton->setChecked(true);
    } else if (mode == QLatin1String(monitorModeClose)) {
        CloseRadioButton->setChecked(true);
    } else {
        // Exclusive buttons refuse to be unchecked one by one.
        for (QRadioButton* button : {OpenRadioButton, CloseRadioButton}) {
            // Exclusivity is lifted just long enough to uncheck the button, then restored so that
            // the user's next choice again excludes the other. If the user chooses neither,
            // storeEditor saves the row with the close mode.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

// Makes the selected row current and loads it into the editor, ending any adding. Cancel, OK,
// delete and hovering all finish through here, so whatever stood unsaved in the editor is replaced
// by the stored row.
void MonitorPage::AppListBoxClick() {
    MonitorAdding = false;
    MonitorCurrent = AppListBox->selectedRow();
    // With nothing selected the editor keeps what it shows.
    if (MonitorCurrent < 0 || MonitorCurrent >= list_.count())
        return;
    const MonitorEntry& entry = list_.at(MonitorCurrent);
    AppEdit->setText(entry.path);
    TextEdit->setText(entry.label);
    showMode(entry.mode);
}

// Hovering is enough to make a row current. The selection has to move first, because
// AppListBoxClick reads the row back from the list.
void MonitorPage::AppListBoxMouseMove(int row) {
    AppListBox->selectRow(row);
    AppListBoxClick();
}

// Brings the run and delete commands in line with the list before the press goes any further. A1,
// O1 and C2 are left alone, since they are of use on an empty list too: there OK adds a row.
void MonitorPage::AppListBoxMouseDown() {
    const bool hasRows = list_.count() > 0;
    N1->setEnabled(hasRows);
    D1->setEnabled(hasRows);
    DelButton->setEnabled(hasRows);
}

// A row whose program file has gone is not drawn at all, though it stays in the list; looked up at
// every paint, so a program deleted meanwhile disappears at once.
void MonitorPage::AppListBoxDrawItem(QPainter* canvas, const QStyleOptionViewItem& option, int row) {
    const MonitorEntry& entry = list_.at(row);
    if (!context_.os.isExistingFile(entry.path))
        return;
    // Any mode other than open gets the close image, even one that showMode would show as neither.
    const bool open = entry.mode == QLatin1String(monitorModeOpen);
    AppListBox->drawRow(*canvas, option,
                        {entry.icon.value<QIcon>(), ImageLibrary::image(open ? ImageModeOpen : ImageModeClose),
                         entry.label});
}

// Runs the path that stands in the editor, not the one stored in the row, so an edited path can be
// tried before OK saves it.
void MonitorPage::AppListBoxDblClick() {
    const QString path = text::trimBlanks(AppEdit->text());
    const int result = ExecuteFile(context_.os, path, {}, {});
    // A start that failed is logged as failed, never as a run.
    if (executeSucceeded(result))
        context_.log.append(logText::ran(path));
    else
        context_.log.append(logText::runFailed(path));
}

void MonitorPage::AddButtonClick() {
    AppEdit->clear();
    TextEdit->clear();
    AppEdit->setFocus();
    // A disabled list gets no mouse events, so hovering cannot call AppListBoxClick and end the
    // adding halfway. The selection stays where it was, which lets Cancel go back to that row.
    AppListBox->setEnabled(false);
    MonitorAdding = true;
    CancelButton->setEnabled(true);
}

void MonitorPage::OpenAppButClick() {
    QFileDialog* dialog = context_.openDialog();
    if (widgets::runModal(*dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog->selectedFiles();
    if (!chosen.isEmpty())
        AppEdit->setText(chosen.constFirst());
}

void MonitorPage::CancelButtonClick() {
    MonitorAdding = false;
    // Enabled before it gets the focus below, because a disabled widget cannot take it.
    AppListBox->setEnabled(true);
    CancelButton->setEnabled(false);
    AppListBox->setFocus();
    // With no row to go back to, the editor is emptied; otherwise the selected row is loaded again
    // over the unsaved text.
    if (list_.count() == 0) {
        AppEdit->clear();
        TextEdit->clear();
        CloseRadioButton->setChecked(true);
    } else {
        AppListBoxClick();
    }
}

// Builds a complete entry from the editor and stores it. When adding is false, MonitorCurrent must
// be an existing row; OkButtonClick sees to that by adding whenever there is no current row.
void MonitorPage::storeEditor(const QString& path, bool adding) {
    MonitorEntry entry;
    entry.path = path;
    // iconOf is optional; without it the entry holds a null icon.
    entry.icon = QVariant::fromValue(context_.iconOf ? context_.iconOf(path) : QIcon());
    const QString label = text::trimBlanks(TextEdit->text());
    // A row always has a text to show: with the label left empty, /usr/bin/top is listed as
    // /usr/bin/top.
    entry.label = label.isEmpty() ? path : label;
    entry.mode = QLatin1String(OpenRadioButton->isChecked() ? monitorModeOpen : monitorModeClose);
    if (adding) {
        list_.append(std::move(entry));
        // Logged after the list has changed, so an error while storing leaves no line. The text
        // comes from path, as entry has been moved from by now.
        context_.log.append(logText::monitorRowAdded(path));
    } else {
        list_.replace(MonitorCurrent, std::move(entry));
        context_.log.append(logText::monitorRowChanged(path));
    }
}

// Checks the path, stores the editor and brings the page back to its normal state. A failed check
// returns early with the adding mode and the disabled list untouched, so the user can correct the
// path and press OK again.
void MonitorPage::OkButtonClick() {
    if (list_.count() == 0)
        MonitorAdding = true;
    const QString path = text::trimBlanks(AppEdit->text());
    if (path.isEmpty()) {
        AppEdit->setFocus();
        return;
    }
    if (!context_.os.isExistingFile(path)) {
        showMessage(context_.owner, QStringLiteral("应用程序文件不存在,请重输!"), QStringLiteral("错误"), BoxIcon::Error);
        AppEdit->setFocus();
        return;
    }
    // With no current row there is nothing to rewrite: what the editor holds becomes a new row,
    // and that row is the one selected afterwards, so a second OK changes it rather than adding again.
    const bool noCurrentRow = MonitorCurrent < 0 || MonitorCurrent >= list_.count();
    const bool adding = MonitorAdding || noCurrentRow;
    // Set before storing, while count() is still the index the new row will get: with 3 rows and
    // MonitorCurrent at -1 it becomes 3, and the appended row is row 3. After the Add button with
    // row 1 current, row 3 is appended too, but row 1 stays current.
    if (!MonitorAdding && noCurrentRow)
        MonitorCurrent = list_.count();
    runGuarded([&] { storeEditor(path, adding); });

    MonitorAdding = false;
    AppListBox->setEnabled(true);
    CancelButton->setEnabled(false);
    // The row that was current before: after an addition, not the new row.
    AppListBox->selectRow(MonitorCurrent);
    AppListBox->setFocus();
    // Loads the stored row back, so the editor shows what was really saved, such as a path filled
    // in for an empty label.
    if (list_.count() > 0)
        AppListBoxClick();
    AddButton->setFocus();
}

void MonitorPage::O1Click() {
    // The mode is set first because OK reads it from the buttons. As this is a full OK, unsaved
    // changes to the path and label are stored along with it.
    OpenRadioButton->setChecked(true);
    OkButtonClick();
}

void MonitorPage::C2Click() {
    CloseRadioButton->setChecked(true);
    OkButtonClick();
}

void MonitorPage::DelButtonClick() {
    if (MonitorCurrent < 0 || MonitorCurrent >= list_.count())
        return;
    if (!askYesNo(context_.owner,
                  QStringLiteral("真要删除【") + text::shownName(list_.at(MonitorCurrent).label) + QStringLiteral("】?"),
                  QStringLiteral("警告")))
        return;
    const QString path = list_.at(MonitorCurrent).path;
    // The view itself would move the selection to a neighbour; the page chooses it.
    const int selectAfter = rowSelectedAfterRemoving(MonitorCurrent, AppListBox->selectedRow());
    list_.remove(MonitorCurrent);
    if (selectAfter < 0)
        AppListBox->clearSelection();
    else
        AppListBox->selectRow(selectAfter);
    if (list_.count() > 0) {
        AppListBoxClick();
    } else {
        AppEdit->clear();
        TextEdit->clear();
    }
    context_.log.append(logText::monitorRowDeleted(path));
}

// textChanged comes for setText as well as for typing, so loading a row whose text differs from
// the editor's enables Cancel too.
void MonitorPage::AppEditChange() { CancelButton->setEnabled(true); }

// ---- the monitor's timer and its pass ----------------------------------------------------------

void MonitorPage::AppRunTimeCheckBoxClick() {
    // Also called when the interval text changes, so the box, the field and the timer are brought
    // into line in one place.
    applyTimedControls(AppRunTimeCheckBox, AppRunTimeEdit, AppRunTimeL, AppRunTimer);
}

void MonitorPage::AppRunTimeEditChange() {
    if (!correctIntervalText(AppRunTimeEdit))
        AppRunTimeCheckBoxClick();
}

// Defined here because the header only declares the two pass classes, and unique_ptr needs their
// full types to delete them. pass_ is declared after passHost_, so it is destroyed first, while
// the host it refers to still exists.
MonitorPage::~MonitorPage() = default;

void MonitorPage::showTimerSettings(bool on, const QString& intervalText) {
    {
        const QSignalBlocker boxQuiet(AppRunTimeCheckBox), editQuiet(AppRunTimeEdit);
        AppRunTimeCheckBox->setChecked(on);
        AppRunTimeEdit->setText(text::correctedInterval(intervalText));
    }
    showTimedControls(AppRunTimeCheckBox, AppRunTimeEdit, AppRunTimeL);
}

bool MonitorPage::passRunning() const { return watch_.passRunning(); }

void MonitorPage::AppRunTimerTimer() { watch_.AppRunTimerTimer(); }

} // namespace tarvonel
