#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "processes/ProcessListAccess.h"
#include "processes/ProcessRows.h"
#include "processes/ProcessSnapshot.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

class EventLog;
class ProcessListModel;
class ProcessWalker;

namespace widgets {
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "进程": the process list, the module list of the chosen process, ending processes,
// and the timed refresh. The process list it shows is the window's model.
class ProcessPage : public QWidget {
    Q_OBJECT
public:
    ProcessPage(platform::Os& os, EventLog& log, ProcessListModel& processes, ProcessWalker& walker,
                QWidget* parent = nullptr);

    QTreeView* ProcListView = nullptr;
    QTreeWidget* DllListView = nullptr;
    QPushButton* KillButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QToolButton* SaveBitBtn = nullptr;
    QToolButton* PrintBitBtn = nullptr;
    QToolButton* PrintSetupBitBtn = nullptr;
    QCheckBox* TimeCheckBox = nullptr;
    widgets::SpinEdit* TimeEdit = nullptr;
    QLabel* SecondL = nullptr;
    QTextEdit* RichEdit = nullptr; // hidden; lays out the report for printing; made by richEdit()
    QTextEdit* richEdit();
    QTimer* Timer = nullptr;

    QMenu* KillPopupMenu = nullptr;
    QAction* LillItem = nullptr;
    QAction* DelItem = nullptr;
    QAction* P4 = nullptr;
    QAction* RefItem = nullptr;
    QMenu* RightPopMenu = nullptr;
    QAction* RightP4 = nullptr;

    // Which of the two lists the user touched last; the file version window opens with its file.
    bool ProcListLastUsed = true;

    // Runs after every rebuild of the process list: the log page shows the refresh's line.
    std::function<void()> reloadLogPage;

    void routeShortcuts(widgets::ShortcutRouter& router);

    // Walks at once and shows the walk.
    void RefreshButtonClick();
    // The timed refresh: the walk runs in the background and is shown when it comes.
    void TimerTimer();
    // Shows a walk as a rebuild of the list: nothing selected afterwards, its log line, the log page reloaded.
    void showProcesses(const ProcessSnapshot& snapshot, bool reloadLog = true);
    void ProcListViewClick();
    void ProcListViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ProcListViewKeyUp();
    void ProcListViewMouseDown();
    void DllListViewClick();
    void DllListViewKeyDown();
    void DllListViewMouseDown();
    void KillButtonClick();
    void DelItemClick();
    void TimeCheckBoxClick();
    void TimeEditChange();

    // The selected row of the process list as its three columns, if any.
    std::optional<ListRow> selectedProcess() const;
    // Its index in the process list; -1 when no row is selected.
    int selectedProcessRow() const;

    ProcessListModel& processList() { return processes_; }
    ProcessWalker& walker() { return walker_; }
    // A rebuild of the monitor's pass: the same as a rebuild here, but the log page is reloaded
    // once, at the pass's end.
    void showWalkOfMonitor(const ProcessSnapshot& snapshot);
    // What a rebuild is while no process page exists: the walk in the list, its log line.
    static void showInList(ProcessListModel& list, EventLog& log, const ProcessSnapshot& snapshot);
    // The file the version window opens with: the selected process's, or the selected module's
    // when the module list was touched last.
    std::optional<QString> fileForVersionWindow() const;
    // A row of the module list: name and path shown decoded, the path as the system gave it kept
    // for the version window.
    static QTreeWidgetItem* moduleItem(const ListRow& module);

signals:
    // "文件属性(&P)" of either popup menu: the file version window.
    void fileVersionRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();

    platform::Os& os_;
    EventLog& log_;
    ProcessListModel& processes_;
    ProcessWalker& walker_;
};

} // namespace tarvonel
