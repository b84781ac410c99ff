#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tarvonel {

class MonitorList;
class ProcessPage;
struct PageContext;

namespace widgets {
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "监控": the watched programs, the editor of one row, and the monitor's timer.
class MonitorPage : public QWidget {
    Q_OBJECT
public:
    MonitorPage(MonitorList& list, PageContext& context, ProcessPage& processes, QWidget* parent = nullptr);

    // The popup menu's shortcuts act while the list has the focus.
    void routeShortcuts(widgets::ShortcutRouter& router);

    QGroupBox* GroupBox = nullptr;
    QListView* AppListBox = nullptr;
    QLineEdit* AppEdit = nullptr;
    QToolButton* OpenAppBut = nullptr;
    QLineEdit* TextEdit = nullptr;
    QGroupBox* GroupB = nullptr;
    QRadioButton* OpenRadioButton = nullptr;
    QRadioButton* CloseRadioButton = nullptr;
    QCheckBox* AppRunTimeCheckBox = nullptr;
    widgets::SpinEdit* AppRunTimeEdit = nullptr;
    QLabel* AppRunTimeL = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* DelButton = nullptr;
    QTimer* AppRunTimer = nullptr;

    // The row the editor shows; -1 when a row was made current with nothing selected.
    int MonitorCurrent = 0;
    // True: the next OK appends a row; false: it rewrites the current one.
    bool MonitorAdding = false;

    // Shows one row in the editor.
    void showEntry(int row);

    void AppRunTimeCheckBoxClick();
    void AppRunTimeEditChange();
    void AppRunTimerTimer();

private:
    MonitorList& list_;
    PageContext& context_;
    ProcessPage& processes_;
};

} // namespace tarvonel
