#include "processes/ProcessPage.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "eventlog/EventLog.h"
#include "eventlog/LogMessages.h"
#include "processes/ProcessId.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessWalker.h"
#include "text/ShownName.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/ListHeader.h"
#include "widgets/ListViews.h"
#include "widgets/MessageBox.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"

namespace tarvonel {

using namespace widgets;

namespace {

// Call this once the view has its header and its columns: the settings go to the header in place
// at that moment, and a header set later would start without them. The three widths add up to 395
// in a view 250 wide, so the path column is reached by scrolling.
void setUpListView(QTreeView* view, const char* name) {
    view->setObjectName(QString::fromLatin1(name));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSortingEnabled(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setStretchLastSection(false);
    view->header()->setSectionsMovable(false);
    view->setColumnWidth(0, 100);
    view->setColumnWidth(1, 95);
    view->setColumnWidth(2, 200);
    view->setFixedWidth(250);
}

QTreeWidget* makeModuleListView(QWidget* parent) {
    auto* view = new ReportListWidget(parent);
    view->setHeader(new ListHeader(view));
    view->setHeaderLabels({QStringLiteral("链接库"), QStringLiteral("ID"), QStringLiteral("路径")});
    setUpListView(view, "DllListView");
    return view;
}

} // namespace

ProcessPage::ProcessPage(platform::Os& os, EventLog& log, ProcessListModel& processes, ProcessWalker& walker,
                         QWidget* parent)
    : QWidget(parent), os_(os), log_(log), processes_(processes), walker_(walker) {
    setObjectName("ProcessPage");

    ProcListView = new ReportListView(this);
    ProcListView->setHeader(new ListHeader(ProcListView));
    ProcListView->setModel(&processes_);
    setUpListView(ProcListView, "ProcListView");
    setHint(ProcListView, QStringLiteral("按Del键或双击鼠标左键杀进程"));
    DllListView = makeModuleListView(this);
    // Named for a screen reader after the first column's caption; their rows read cell by cell.
    ProcListView->setAccessibleName(QStringLiteral("进程"));
    DllListView->setAccessibleName(QStringLiteral("链接库"));

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setFixedHeight(38);
    KillButton = makeButton(panel, "KillButton", QStringLiteral("杀进程(&K)"));
    KillButton->setIcon(ImageLibrary::icon(ImageClose));
    RefreshButton = makeButton(panel, "RefreshButton", QStringLiteral("刷新(&R)"));
    RefreshButton->setIcon(ImageLibrary::icon(ImageRefresh));
    SaveBitBtn = makeGlyphButton(panel, "SaveBitBtn", ImageSave, QStringLiteral("保存进程"));
    PrintBitBtn = makeGlyphButton(panel, "PrintBitBtn", ImagePrint, QStringLiteral("打印"));
    PrintSetupBitBtn = makeGlyphButton(panel, "PrintSetupBitBtn", ImageSettings, QStringLiteral("打印设置"));
    const TimedControls timed = makeTimedControls(panel, {"TimeCheckBox", "TimeEdit", "SecondL"},
                                                  QStringLiteral("定时刷新"), QStringLiteral("定时刷新进程"));
    TimeCheckBox = timed.box;
    TimeEdit = timed.interval;
    SecondL = timed.unit;

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->setSpacing(4);
    for (QWidget* control : std::initializer_list<QWidget*>{KillButton, RefreshButton, SaveBitBtn, PrintBitBtn,
                                                            PrintSetupBitBtn})
        panelLayout->addWidget(control);
    panelLayout->addStretch(1);
    panelLayout->addWidget(TimeCheckBox);
    panelLayout->addWidget(TimeEdit);
    panelLayout->addWidget(SecondL);


    auto* lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(ProcListView);
    lists->addStretch(1);
    lists->addWidget(DllListView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(lists, 1);
    layout->addWidget(panel);

    setTabOrder(KillButton, RefreshButton);
    setTabOrder(RefreshButton, SaveBitBtn);
    setTabOrder(SaveBitBtn, PrintBitBtn);
    setTabOrder(PrintBitBtn, PrintSetupBitBtn);
    setTabOrder(PrintSetupBitBtn, TimeCheckBox);
    setTabOrder(TimeCheckBox, TimeEdit);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(10000);

    connectGuarded(TimeCheckBox, &QCheckBox::toggled, this, [this](bool) { TimeCheckBoxClick(); });
    connectGuarded(TimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { TimeEditChange(); });
    connectGuarded(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connectGuarded(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connectGuarded(KillButton, &QPushButton::clicked, this, [this] { KillButtonClick(); });
    connectGuarded(ProcListView, &QTreeView::doubleClicked, this, [this] { KillButtonClick(); });

    for (QTreeView* view : std::initializer_list<QTreeView*>{ProcListView, DllListView}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    buildMenus();
}

void ProcessPage::buildMenus() {
    KillPopupMenu = new QMenu(this);
    KillPopupMenu->setObjectName("KillPopupMenu");
    // A negative image means no icon, and an empty key sequence means no shortcut.
    auto addItem = [](QMenu* menu, const char* name, const QString& caption, int image, const QKeySequence& keys) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            item->setIcon(ImageLibrary::icon(image));
        if (!keys.isEmpty())
            item->setShortcut(keys);
        return item;
    };
    LillItem = addItem(KillPopupMenu, "LillItem", QStringLiteral("杀进程(&K)"), ImageClose, QKeySequence(Qt::Key_Delete));
    KillPopupMenu->setDefaultAction(LillItem);
    DelItem = addItem(KillPopupMenu, "DelItem", QStringLiteral("杀进程并删文件(&D)"), ImageKillAndDelete,
                      QKeySequence(Qt::CTRL | Qt::Key_Delete));
    KillPopupMenu->addSeparator()->setObjectName("N21");
    P4 = addItem(KillPopupMenu, "P4", QStringLiteral("文件属性(&P)"), -1, {});
    KillPopupMenu->addSeparator()->setObjectName("N11");
    RefItem = addItem(KillPopupMenu, "RefItem", QStringLiteral("刷新(&R)"), ImageRefresh, QKeySequence(Qt::Key_F5));

    RightPopMenu = new QMenu(this);
    RightPopMenu->setObjectName("RightPopMenu");
    RightP4 = addItem(RightPopMenu, "P5", QStringLiteral("文件属性(&P)"), -1, {});

    // The menu items share the handlers of the buttons, so a change in KillButtonClick or
    // RefreshButtonClick holds for menu, button and shortcut alike.
    connectGuarded(LillItem, &QAction::triggered, this, [this] { KillButtonClick(); });
    connectGuarded(DelItem, &QAction::triggered, this, [this] { DelItemClick(); });
    connectGuarded(P4, &QAction::triggered, this, [this] { emit fileVersionRequested(); });
    connectGuarded(RightP4, &QAction::triggered, this, [this] { emit fileVersionRequested(); });
    connectGuarded(RefItem, &QAction::triggered, this, [this] { RefreshButtonClick(); });
    // For a scrolling view the position comes in viewport coordinates; mapping it from the view
    // itself would shift the menu by the header's height.
    connectGuarded(ProcListView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { KillPopupMenu->popup(ProcListView->viewport()->mapToGlobal(at)); });
    connectGuarded(DllListView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { RightPopMenu->popup(DllListView->viewport()->mapToGlobal(at)); });
}

// Registers the process menu's items that have a shortcut, tied to the process list. The actions
// are made by the constructor, so the page must be complete before this is called.
void ProcessPage::routeShortcuts(ShortcutRouter& router) {
    for (QAction* item : {LillItem, DelItem, RefItem})
        router.addPopupItem(ProcListView, item);
}

// Only watches: it returns false in every case, so the lists still handle each event themselves,
// after this has run. That order is why a mouse release has to be put off, while a press can be
// noted at once.
bool ProcessPage::eventFilter(QObject* watched, QEvent* event) {
    const bool inProcesses = watched == ProcListView || watched == ProcListView->viewport();
    const bool inModules = watched == DllListView || watched == DllListView->viewport();
    if (!inProcesses && !inModules)
        return false;
    runGuarded([&] {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (inProcesses)
                ProcListViewKeyDown(key->key(), key->modifiers());
            else
                DllListViewKeyDown();
            break;
        }
        case QEvent::KeyRelease:
            // Holding an arrow key down repeats press and release; leaving the repeats out means
            // the modules are walked once, when the key is let go.
            if (inProcesses && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                ProcListViewKeyUp();
            break;
        case QEvent::MouseButtonPress:
            if (inProcesses)
                ProcListViewMouseDown();
            else
                DllListViewMouseDown();
            break;
        case QEvent::MouseButtonRelease:
            // After the view's own handling has moved the selection: that is the click.
            QTimer::singleShot(0, this, [this, inProcesses] {
                // This runs after the guard around the switch has ended, so it needs its own. With
                // the page as context, the call is dropped if the page is destroyed first.
                runGuarded([&] { inProcesses ? ProcListViewClick() : DllListViewClick(); });
            });
            break;
        default: break;
        }
    });
    return false;
}

QTextEdit* ProcessPage::richEdit() {
    // Made for the first print: the program mostly idles in the tray, and never prints there.
    if (!RichEdit) {
        RichEdit = new QTextEdit(this);
        RichEdit->setObjectName("RichEdit");
        RichEdit->hide();
    }
    return RichEdit;
}

// Returns -1 when nothing is selected; in single selection the first row is the only one.
int ProcessPage::selectedProcessRow() const {
    const QModelIndexList selected = ProcListView->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

// Returns a copy, which stays valid when the list is rebuilt or the row removed; KillButtonClick
// and DelItemClick hold on to theirs across both.
std::optional<ListRow> ProcessPage::selectedProcess() const {
    const int row = selectedProcessRow();
    if (row < 0 || row >= processes_.count())
        return std::nullopt;
    return processes_.at(row).columns;
}

void ProcessPage::showWalkOfMonitor(const ProcessSnapshot& snapshot) {
    showProcesses(snapshot, false);
    ProcListViewClick();
}

QTreeWidgetItem* ProcessPage::moduleItem(const ListRow& module) {
    auto* item = new QTreeWidgetItem(QStringList{text::shownName(module.name), module.id, text::shownName(module.path)});
    item->setData(2, Qt::UserRole, module.path);
    return item;
}

std::optional<QString> ProcessPage::fileForVersionWindow() const {
    if (ProcListLastUsed) {
        if (const std::optional<ListRow> process = selectedProcess())
            return process->path;
        return std::nullopt;
    }
    if (const QList<QTreeWidgetItem*> selected = DllListView->selectedItems(); !selected.isEmpty())
        return selected.constFirst()->data(2, Qt::UserRole).toString();
    return std::nullopt;
}

void ProcessPage::RefreshButtonClick() {
    SnapshotPtr walk;
    try {
        walk = walker_.walkNow();
    } catch (const std::exception&) {
        // No walk to be had (no descriptors left): the refresh stops there, as the application's
        // guard would stop it, but a restore that refreshes goes on with its other steps.
        return;
    }
    showProcesses(*walk);
}

// A timed refresh updates the processes only; the module list is left as it stands.
void ProcessPage::TimerTimer() {
    walker_.walkInBackground(this, [this](SnapshotPtr snapshot, std::exception_ptr error) {
        // Unticked or closed meanwhile: that refresh is no longer wanted. A failed walk is
        // discarded as the application's guard would.
        if (error || !Timer->isActive())
            return;
        // An error from showing the walk is caught here, inside the callback, and does not reach
        // the walker that calls it.
        runGuarded([&] { showProcesses(*snapshot); });
    });
}

void ProcessPage::showInList(ProcessListModel& list, EventLog& log, const ProcessSnapshot& snapshot) {
    // A walk older than the one shown (a timed refresh overtook it) would take the list back in time.
    if (snapshot.serial >= list.shownSerial())
        list.show(snapshot);
    log.append(QStringLiteral(" 刷新进程..."));
}

void ProcessPage::showProcesses(const ProcessSnapshot& snapshot, bool reloadLog) {
    if (snapshot.serial >= processes_.shownSerial())
        processes_.show(snapshot);
    ProcListView->clearSelection();
    log_.append(QStringLiteral(" 刷新进程..."));
    if (reloadLog && reloadLogPage)
        reloadLogPage();
}

void ProcessPage::ProcListViewClick() {
    ProcListLastUsed = true;
    const std::optional<ListRow> row = selectedProcess();
    if (!row)
        return;
    setHint(ProcListView, row->path + QLatin1Char('\n') + QStringLiteral("按Del键或双击鼠标左键杀进程"));
    const std::optional<std::uint32_t> processId = parseProcessId(row->id);
    if (!processId)
        return;
    DllListView->clear();
    QList<QTreeWidgetItem*> modules;
    for (const platform::ModuleEntry& entry : os_.walkModules(*processId)) {
        modules.append(moduleItem(moduleRow(entry)));
    }
    DllListView->addTopLevelItems(modules);
}

void ProcessPage::ProcListViewKeyDown(int key, Qt::KeyboardModifiers) {
    ProcListLastUsed = true;
    // Plain Del and Ctrl+Del were taken by the popup menu; Del with any other modifier ends up here.
    if (key == Qt::Key_Delete)
        KillButtonClick();
}

void ProcessPage::ProcListViewKeyUp() { ProcListViewClick(); }

void ProcessPage::ProcListViewMouseDown() { ProcListLastUsed = true; }

void ProcessPage::DllListViewClick() {
    ProcListLastUsed = false;
    // An empty selection leaves the former hint in place.
    const QList<QTreeWidgetItem*> selected = DllListView->selectedItems();
    if (!selected.isEmpty())
        setHint(DllListView, selected.constFirst()->text(2));
}

void ProcessPage::DllListViewKeyDown() { ProcListLastUsed = false; }

void ProcessPage::DllListViewMouseDown() { ProcListLastUsed = false; }

void ProcessPage::KillButtonClick() {
    // The module list is reloaded at the end whatever happened before.
    struct ReloadModulesAtEnd {
        ProcessPage* page;
        ~ReloadModulesAtEnd() {
            runGuarded([this] { page->ProcListViewClick(); });
        }
    } reloadAtEnd{this};

    const std::optional<ListRow> asked = selectedProcess();
    if (!asked)
        return;
    if (!askYesNo(this, QStringLiteral("你真的想终止【") + text::shownName(asked->name) + QStringLiteral("】吗?"),
                  QStringLiteral("警告")))
        return;
    // A timed refresh may have rebuilt the list while the question was open.
    const std::optional<ListRow> row = selectedProcess();
    if (!row)
        return;
    const std::optional<std::uint32_t> processId = parseProcessId(row->id);
    if (!processId)
        return;
    if (os_.endProcess(*processId, row->path, row->startTime) == platform::EndProcessResult::Ending) {
        processes_.removeAt(selectedProcessRow());
        // The view would move the selection to the neighbour, whose end nobody asked for.
        ProcListView->selectionModel()->clear();
        log_.append(logText::processEnded(asked->name));
    } else {
        showMessage(this, QStringLiteral("无法终止【") + text::shownName(row->name) + QStringLiteral("】"),
                    QStringLiteral("注意"), BoxIcon::Error);
    }
}

void ProcessPage::DelItemClick() {
    const std::optional<ListRow> noted = selectedProcess();
    if (!noted)
        return;
    // Taken before the end: only the very file the process runs may go, whatever its row says.
    const std::optional<std::uint32_t> processId = parseProcessId(noted->id);
    const std::optional<platform::FileIdentity> running =
        processId ? os_.runningFile(*processId, noted->path) : std::nullopt;
    KillButtonClick();
    if (!askYesNo(this, QStringLiteral("真的要删除【") + text::shownName(noted->name) + QStringLiteral("】吗?"),
                  QStringLiteral("警告")))
        return;
    // A bare name is no path: deleting a file of that name in the current folder would hit the wrong file.
    if (running && isDeletablePath(noted->path) && os_.deleteFile(noted->path, *running)) {
        log_.append(logText::fileDeleted(noted->path));
        showMessage(this, QStringLiteral("删除文件成功!"), QStringLiteral("注意"), BoxIcon::Information);
    } else {
        showMessage(this,
                    QStringLiteral("无法删除【") + text::shownName(noted->path) + QStringLiteral("】\n\n") +
                        QStringLiteral("请检查文件属性是否只读？"),
                    QStringLiteral("错误"), BoxIcon::Error);
    }
}

// Runs for a change of the box and, through TimeEditChange, for a change of the interval, so both
// end in the same call.
void ProcessPage::TimeCheckBoxClick() { applyTimedControls(TimeCheckBox, TimeEdit, SecondL, Timer); }

void ProcessPage::TimeEditChange() {
    // When correctIntervalText returns true, this call leaves the timer as it is; otherwise the
    // interval now in the field is applied.
    if (!correctIntervalText(TimeEdit))
        TimeCheckBoxClick();
}

} // namespace tarvonel
