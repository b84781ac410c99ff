#include "updater/ProgramPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "eventlog/EventLog.h"
#include "eventlog/LogMessages.h"
#include "lists/UpdateList.h"
#include "platform/ExecuteFile.h"
#include "platform/Os.h"
#include "text/ShownName.h"
#include "text/TextTrim.h"
#include "updater/BackgroundCopier.h"
#include "updater/PathFunctions.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/ListEditorParts.h"
#include "widgets/MessageBox.h"
#include "widgets/OwnerDrawnListBox.h"
#include "widgets/PageContext.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"
#include "widgets/RunModal.h"

namespace tarvonel {

using namespace widgets;

// The widgets, the timer and the copier are made first and the signals connected last, so setting
// starting values such as the checked radio button runs no handler on a half-built page.
ProgramPage::ProgramPage(UpdateList& list, PageContext& context, QWidget* parent)
    : QWidget(parent), list_(list), context_(context) {
    setObjectName("ProgramPage");

    // No mark; the label at W - 5.
    const ListGroup group = makeListGroup(this, "GroupBox1", "AppListBox1", {std::nullopt, RowOffset{1, -5}});
    GroupBox1 = group.group;
    AppListBox1 = group.list;
    // The view shows list_ itself, so the row numbers that AppListBox1 gives are used directly as
    // indexes into list_.
    AppListBox1->setModel(&list_);

    auto* editor = new QWidget(this);
    // Each edit is made before its label because the label takes it as an argument.
    AppSEdit = makeEdit(editor, "AppSEdit", QStringLiteral("源端应用程序"));
    auto* sourceLabel = makeLabel(editor, "Label5", QStringLiteral("源程序(&S):"), AppSEdit);
    OpenAppSButton = makeGlyphButton(editor, "OpenAppSButton", ImageOpen, QStringLiteral("浏览"));
    AppDEdit = makeEdit(editor, "AppDEdit", QStringLiteral("目标端应用程序或路径"));
    auto* destinationLabel = makeLabel(editor, "Label6", QStringLiteral("目标程序或路径(&D):"), AppDEdit);
    OpenAppDButton = makeGlyphButton(editor, "OpenAppDButton", ImageOpen, QStringLiteral("浏览"));
    TagEdit = makeEdit(editor, "TagEdit", QStringLiteral("用来在左边栏中显示的文字标签"));
    auto* tagLabel = makeLabel(editor, "Label7", QStringLiteral("标签(&T):"), TagEdit);

    RemindGroupBox = makeGroupBox(editor, "GroupBox2", QStringLiteral(" 提醒设置 "));
    const QString remindHint = QStringLiteral("覆盖文件时是否要提醒");
    RemindRadioButton = makeRadioButton(RemindGroupBox, "RemindRadioButton", QStringLiteral("提醒覆盖"), remindHint);
    NoRemindRadioButton =
        makeRadioButton(RemindGroupBox, "NoRemindRadioButton", QStringLiteral("不提醒覆盖"), remindHint);
    // Radio buttons with the same parent exclude each other in Qt, so RemindGroupBox as the common
    // parent is what makes these two a pair.
    NoRemindRadioButton->setChecked(true);
    auto* remindLayout = new QHBoxLayout(RemindGroupBox);
    remindLayout->setContentsMargins(6, 2, 6, 2);
    remindLayout->addWidget(RemindRadioButton);
    remindLayout->addWidget(NoRemindRadioButton);

    RunAppCheckBox =
        makeCheckBox(editor, "RunAppCheckBox", QStringLiteral("结束后运行"), QStringLiteral("覆盖后是否要运行"));
    const TimedControls timed = makeTimedControls(editor, {"AppTimeCheckBox", "AppTimeEdit", "ApptimeL"},
                                                  QStringLiteral("定时监控"), QStringLiteral("定时监控更新程序"));
    AppTimeCheckBox = timed.box;
    AppTimeEdit = timed.interval;
    ApptimeL = timed.unit;

    OkBitBtn = makeButton(editor, "OkBitBtn", QStringLiteral("确定(&O)"));
    CancelBitBtn = makeButton(editor, "CancelBitBtn", QStringLiteral("取消(&C)"));
    AddBitBtn = makeButton(editor, "AddBitBtn", QStringLiteral("增加(&A)"));
    DelBitBtn = makeButton(editor, "DelBitBtn", QStringLiteral("删除(&D)"));

    auto* editorLayout = new QGridLayout(editor);
    editorLayout->setContentsMargins(8, 6, 8, 6);
    editorLayout->setVerticalSpacing(4);
    // The stretch of 1 gives the edit all spare width while the button keeps its own. The row is
    // made without a parent; addLayout takes ownership of it.
    auto pathRow = [](QLineEdit* edit, QToolButton* browse) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        return row;
    };
    editorLayout->addWidget(sourceLabel, 0, 0, 1, 2);
    editorLayout->addLayout(pathRow(AppSEdit, OpenAppSButton), 1, 0, 1, 2);
    editorLayout->addWidget(destinationLabel, 2, 0, 1, 2);
    editorLayout->addLayout(pathRow(AppDEdit, OpenAppDButton), 3, 0, 1, 2);
    editorLayout->addWidget(tagLabel, 4, 0);
    editorLayout->addWidget(TagEdit, 4, 1);
    editorLayout->addWidget(RemindGroupBox, 5, 0, 1, 2);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->setSpacing(6); // the style's spacing between a spin edit and a label is none
    optionsRow->addWidget(RunAppCheckBox);
    optionsRow->addStretch(1);
    optionsRow->addWidget(AppTimeCheckBox);
    optionsRow->addWidget(AppTimeEdit);
    optionsRow->addWidget(ApptimeL);
    editorLayout->addLayout(optionsRow, 6, 0, 1, 2);
    // Row 7 holds nothing and takes up the spare height, which keeps the button row below it at
    // the bottom.
    editorLayout->setRowStretch(7, 1);
    editorLayout->addLayout(editorButtonRow({OkBitBtn, CancelBitBtn, AddBitBtn, DelBitBtn}), 8, 0, 1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(editor, 1);

    // Each call starts from the widget the previous one ended with; a widget added to the page has
    // to be linked into this chain. The two browse buttons come last, although they stand beside
    // their edits.
    setTabOrder(AppListBox1, AppSEdit);
    setTabOrder(AppSEdit, AppDEdit);
    setTabOrder(AppDEdit, TagEdit);
    setTabOrder(TagEdit, RemindRadioButton);
    setTabOrder(RemindRadioButton, NoRemindRadioButton);
    setTabOrder(NoRemindRadioButton, RunAppCheckBox);
    setTabOrder(RunAppCheckBox, AppTimeCheckBox);
    setTabOrder(AppTimeCheckBox, AppTimeEdit);
    setTabOrder(AppTimeEdit, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
    setTabOrder(CancelBitBtn, AddBitBtn);
    setTabOrder(AddBitBtn, DelBitBtn);
    setTabOrder(DelBitBtn, OpenAppSButton);
    setTabOrder(OpenAppSButton, OpenAppDButton);

    // The timer has to exist before the check box and the interval are connected, since their
    // handlers pass it to applyTimedControls. Setting the interval (10 seconds) does not start it.
    AppTimer = new QTimer(this);
    AppTimer->setObjectName("AppTimer");
    AppTimer->setInterval(10000);
    copier_ = std::make_unique<BackgroundCopier>(context_.os);

    connectGuarded(AppTimeCheckBox, &QCheckBox::toggled, this, [this](bool) { AppTimeCheckBoxClick(); });
    connectGuarded(AppTimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { AppTimeEditChange(); });
    connectGuarded(AppTimer, &QTimer::timeout, this, [this] { AppTimerTimer(); });
    // BackgroundCopier emits this signal from a call queued to its own thread, not from the
    // worker, so copyEnded may touch widgets.
    connectGuarded(copier_.get(), &BackgroundCopier::finished, this,
                   [this](CopyOutcome outcome) { copyEnded(outcome); });

    AppListBox1->setDrawItem([this](QPainter* canvas, const QStyleOptionViewItem& option, int row) {
        AppListBox1DrawItem(canvas, option, row);
    });
    connectGuarded(AppListBox1, &OwnerDrawnListBox::userSelected, this, [this] { AppListBox1Click(); });
    connectGuarded(AppListBox1, &OwnerDrawnListBox::hovered, this, [this](int row) { AppListBox1MouseMove(row); });
    connectGuarded(AppListBox1, &OwnerDrawnListBox::mouseWentDown, this, [this] { AppListBox1MouseDown(); });
    connectGuarded(AppListBox1, &OwnerDrawnListBox::doubleClickedAnywhere, this, [this] { AppListBox1DblClick(); });
    connectGuarded(OkBitBtn, &QPushButton::clicked, this, [this] { OkBitBtnClick(); });
    connectGuarded(CancelBitBtn, &QPushButton::clicked, this, [this] { CancelBitBtnClick(); });
    connectGuarded(AddBitBtn, &QPushButton::clicked, this, [this] { AddBitBtnClick(); });
    connectGuarded(DelBitBtn, &QPushButton::clicked, this, [this] { DelBitBtnClick(); });
    connectGuarded(OpenAppSButton, &QToolButton::clicked, this, [this] { OpenAppSButtonClick(); });
    connectGuarded(OpenAppDButton, &QToolButton::clicked, this, [this] { OpenAppDButtonClick(); });
    // One handler serves all three fields, though it bears the name of the first.
    for (QLineEdit* edit : {AppSEdit, AppDEdit, TagEdit})
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { AppSEditChange(); });
    buildMenu();
}

// Deleting copier_ needs the complete BackgroundCopier type, which is known here. Its destructor
// cancels a copy still running and waits up to 5 seconds for it, so closing the page can take that
// long.
ProgramPage::~ProgramPage() = default;

void ProgramPage::buildMenu() {
    AppPopupMenu = new QMenu(this);
    AppPopupMenu->setObjectName("AppPopupMenu");
    // The keypad's Enter too.
    R1 = addPopupItem(AppPopupMenu, "R1", QStringLiteral("运行(&R)"), ImageProgram,
                      {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The default item is the one that does the same as a double click: both end in
    // AppListBox1DblClick.
    AppPopupMenu->setDefaultAction(R1);
    AppPopupMenu->addSeparator()->setObjectName("N3");
    D2 = addPopupItem(AppPopupMenu, "D2", QStringLiteral("删除(&D)"), ImageDelete, {QKeySequence(Qt::Key_Delete)});
    A3 = addPopupItem(AppPopupMenu, "A3", QStringLiteral("增加(&A)"), ImageAdd, {QKeySequence(Qt::Key_Insert)});
    connectGuarded(R1, &QAction::triggered, this, [this] { AppListBox1DblClick(); });
    connectGuarded(D2, &QAction::triggered, this, [this] { DelBitBtnClick(); });
    connectGuarded(A3, &QAction::triggered, this, [this] { AddBitBtnClick(); });
    AppListBox1->setPopupMenu(AppPopupMenu);
    // This action is not put in the menu; routeShortcuts hands it to the router together with the
    // menu's items.
    delInList_ = makeDelInListAction(this, "DelInProgramList");
}

void ProgramPage::routeShortcuts(ShortcutRouter& router) {
    for (QAction* item : {R1, D2, A3, delInList_})
        router.addPopupItem(AppListBox1, item);
}

// The row must exist; makeSelectedRowCurrent checks it first. Each setText that changes a field
// also runs AppSEditChange.
void ProgramPage::showEntry(int row) {
    const UpdateEntry& entry = list_.at(row);
    AppSEdit->setText(entry.source);
    AppDEdit->setText(entry.destination);
    TagEdit->setText(entry.label);
}

// UpdateCurrent can outlive the row it named, so it is checked here before it is used as an index.
// With 3 rows, 0 to 2 pass while -1 and 3 do not; in an empty list no number passes.
bool ProgramPage::isRow(int row) const {
    return row >= 0 && row < list_.count();
}

// A number outside the list clears the selection, so callers can pass a stale UpdateCurrent
// without checking it.
void ProgramPage::selectRow(int row) {
    if (isRow(row))
        AppListBox1->selectRow(row);
    else
        AppListBox1->selectionModel()->clearSelection();
}

// Ends adding and makes the view's selection the current row. When nothing valid is selected it
// returns false and leaves the fields as they were, but UpdateCurrent has already changed, so a
// following OK appends a row instead of replacing one.
bool ProgramPage::makeSelectedRowCurrent() {
    UpdateAdding = false;
    UpdateCurrent = AppListBox1->selectedRow();
    if (!isRow(UpdateCurrent))
        return false;
    showEntry(UpdateCurrent);
    return true;
}

void ProgramPage::AppListBox1Click() {
    makeSelectedRowCurrent();
}

// Hovering is enough to select a row and load it, which replaces text in the fields that was not
// yet confirmed with OK.
void ProgramPage::AppListBox1MouseMove(int row) {
    selectRow(row);
    makeSelectedRowCurrent();
}

// Running and deleting need a row, so they are switched off while the list is empty. A3 is left
// alone because adding needs none.
void ProgramPage::AppListBox1MouseDown() {
    const bool rows = list_.count() > 0;
    R1->setEnabled(rows);
    D2->setEnabled(rows);
    DelBitBtn->setEnabled(rows);
}

// Runs the path that stands in the source field, not the one stored in the list, so an edit not
// yet confirmed with OK counts. The menu's R1 comes here too.
void ProgramPage::AppListBox1DblClick() {
    const QString source = text::trimBlanks(AppSEdit->text());
    bool ran = false;
    try {
        if (executeSucceeded(ExecuteFile(context_.os, source, QString(), QString()))) {
            context_.log.append(logText::ran(source));
            ran = true;
        }
    } catch (...) {
        // Reported by the failure line below, like a file the desktop could not open.
    }
    if (!ran)
        context_.log.append(logText::runFailed(source));
}

// A row whose source has gone is not drawn at all, though it stays in the list.
void ProgramPage::AppListBox1DrawItem(QPainter* canvas, const QStyleOptionViewItem& option, int row) {
    // The file is looked up at every paint, so a row whose source comes back is drawn again at the
    // next repaint.
    const UpdateEntry& entry = list_.at(row);
    if (context_.os.isExistingFile(entry.source))
        AppListBox1->drawRow(*canvas, option, {entry.icon.value<QIcon>(), QPixmap(), entry.label});
}

void ProgramPage::AddBitBtnClick() {
    AppSEdit->clear();
    AppDEdit->clear();
    TagEdit->clear();
    AppSEdit->setFocus();
    // A disabled list gets no mouse input. Otherwise hovering over a row would run
    // makeSelectedRowCurrent, which ends adding and overwrites what is being typed.
    AppListBox1->setEnabled(false);
    UpdateAdding = true;
    // Set here as well because clearing fields that are already empty emits no textChanged, and
    // AppSEditChange would not run.
    CancelBitBtn->setEnabled(true);
}

void ProgramPage::CancelBitBtnClick() {
    UpdateAdding = false;
    // The list must be enabled before setFocus below, since a disabled widget cannot take the
    // focus.
    AppListBox1->setEnabled(true);
    CancelBitBtn->setEnabled(false);
    AppListBox1->setFocus();
    if (list_.count() == 0) {
        AppSEdit->clear();
        AppDEdit->clear();
        TagEdit->clear();
    } else {
        makeSelectedRowCurrent();
    }
}

void ProgramPage::OkBitBtnClick() {
    // An empty list has no row to replace, so OK adds one even if the add button was not pressed.
    if (list_.count() == 0)
        UpdateAdding = true;
    const QString source = text::trimBlanks(AppSEdit->text());
    if (source.isEmpty()) {
        AppSEdit->setFocus();
        return;
    }
    const QString destination = text::trimBlanks(AppDEdit->text());
    // The destination must already exist, as a file or as a folder; the name of a file still to be
    // made is refused.
    if (destination.isEmpty() ||
        (!context_.os.isExistingFile(destination) && !FolderExists(context_.os, destination))) {
        showMessage(context_.owner, QStringLiteral("请输入正确的目标程序或路径!"), QStringLiteral("错误"),
                    BoxIcon::Error);
        AppDEdit->setFocus();
        return;
    }
    if (!context_.os.isExistingFile(source)) {
        showMessage(context_.owner, QStringLiteral("源程序文件不存在,请重输!"), QStringLiteral("错误"), BoxIcon::Error);
        AppSEdit->setFocus();
        return;
    }

    runGuarded([&] {
        const QString tag = text::trimBlanks(TagEdit->text());
        // A blank tag falls back to the source path, so the row has a label to show. The entry
        // holds its own copy of source, which is still needed for the log after the entry is moved
        // away.
        UpdateEntry entry{source, destination, tag.isEmpty() ? source : tag, context_.iconOf(source)};
        // With no current row, OK keeps what was typed as a new row, which becomes the current one.
        const bool noCurrentRow = !isRow(UpdateCurrent);
        if (UpdateAdding || noCurrentRow) {
            list_.append(std::move(entry));
            // When another row was current, it stays so: with 3 rows and row 1 current, the new
            // entry becomes row 3 and row 1 is selected again below. With no current row,
            // UpdateCurrent becomes 4 - 1 = 3.
            if (noCurrentRow)
                UpdateCurrent = list_.count() - 1;
            context_.log.append(logText::updateRowAdded(source));
        } else {
            list_.replace(UpdateCurrent, std::move(entry));
            context_.log.append(logText::updateRowChanged(source));
        }
    });

    UpdateAdding = false;
    AppListBox1->setEnabled(true);
    CancelBitBtn->setEnabled(false);
    selectRow(UpdateCurrent);
    AppListBox1->setFocus();
    // Loading the row again shows the values as stored, trimmed and with the label filled in. If
    // no row is selected, the focus stays on the list instead of going to the add button.
    if (list_.count() > 0 && !makeSelectedRowCurrent())
        return;
    AddBitBtn->setFocus();
}

void ProgramPage::DelBitBtnClick() {
    if (!isRow(UpdateCurrent))
        return;
    const QString question =
        QStringLiteral("真要删除【") + text::shownName(list_.at(UpdateCurrent).label) + QStringLiteral("】?");
    if (!askYesNo(context_.owner, question, QStringLiteral("警告")))
        return;
    // The window may have closed (from the tray) while the question was open: its list is saved.
    if (context_.isClosing() || !isRow(UpdateCurrent))
        return;
    const QString source = list_.at(UpdateCurrent).source;
    // The view itself would move the selection to a neighbour; the page chooses it.
    const int selectAfter = rowSelectedAfterRemoving(UpdateCurrent, AppListBox1->selectedRow());
    list_.remove(UpdateCurrent);
    selectRow(selectAfter);
    if (list_.count() > 0) {
        makeSelectedRowCurrent();
    } else {
        AppSEdit->clear();
        AppDEdit->clear();
        TagEdit->clear();
    }
    context_.log.append(logText::updateRowDeleted(source));
}

// Runs on every change of the text, whether typed, browsed or set by showEntry, so loading a
// different row also enables the cancel button.
void ProgramPage::AppSEditChange() {
    CancelBitBtn->setEnabled(true);
}

void ProgramPage::browseInto(QLineEdit* edit) {
    QFileDialog* dialog = context_.openDialog();
    if (widgets::runModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    edit->setText(QFileInfo(dialog->selectedFiles().constFirst()).absoluteFilePath());
}

void ProgramPage::OpenAppSButtonClick() {
    browseInto(AppSEdit);
}

void ProgramPage::OpenAppDButtonClick() {
    browseInto(AppDEdit);
}

// Interval edits come through here too, so they cannot leave the timer running during a pass
// either.
void ProgramPage::AppTimeCheckBoxClick() {
    applyTimedControls(AppTimeCheckBox, AppTimeEdit, ApptimeL, AppTimer);
    // A pass under way switches the timer on at its end; before that a tick would overlap it.
    if (updatePassRunning())
        AppTimer->stop();
}

void ProgramPage::AppTimeEditChange() {
    // A new interval takes effect at once by the check box's route, but only when
    // correctIntervalText returns false.
    if (!correctIntervalText(AppTimeEdit))
        AppTimeCheckBoxClick();
}

} // namespace tarvonel
