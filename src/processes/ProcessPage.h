#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "processes/ProcessRows.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvonel {

class EventLog;

namespace widgets {
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "进程": the process list, the module list of the chosen process, ending processes,
// and the timed refresh.
class ProcessPage : public QWidget {
    Q_OBJECT
public:
    ProcessPage(platform::Os& os, EventLog& log, QWidget* parent = nullptr);

    QTreeWidget* ProcListView = nullptr;
    QTreeWidget* DllListView = nullptr;
    QPushButton* KillButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QToolButton* SaveBitBtn = nullptr;
    QToolButton* PrintBitBtn = nullptr;
    QToolButton* PrintSetupBitBtn = nullptr;
    QCheckBox* TimeCheckBox = nullptr;
    widgets::SpinEdit* TimeEdit = nullptr;
    QLabel* SecondL = nullptr;
    QTextEdit* RichEdit = nullptr; // hidden; lays out the report for printing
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

    void RefreshButtonClick();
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
    // A row of the process list as its three columns and the start time the walk reported.
    static ListRow rowOf(const QTreeWidgetItem* item);

signals:
    // "文件属性(&P)" of either popup menu: the file version window.
    void fileVersionRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();

    platform::Os& os_;
    EventLog& log_;
};

} // namespace tarvonel
