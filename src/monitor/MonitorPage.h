#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QStyleOptionViewItem;
class QTimer;
class QToolButton;

namespace tarvonel {

class MonitorList;
class MonitorWatch;
struct PageContext;

namespace widgets {
class OwnerDrawnListBox;
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "监控": the watched programs, the editor of one row, and the controls of the monitor's
// timer, which `watch` owns with its pass.
class MonitorPage : public QWidget {
    Q_OBJECT
public:
    MonitorPage(MonitorList& list, PageContext& context, MonitorWatch& watch, QWidget* parent = nullptr);
    ~MonitorPage() override;

    // The popup menu's shortcuts act while the list has the focus.
    void routeShortcuts(widgets::ShortcutRouter& router);

    QGroupBox* GroupBox = nullptr;
    widgets::OwnerDrawnListBox* AppListBox = nullptr;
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
    QTimer* AppRunTimer = nullptr; // the watch's

    QMenu* PopupMenu = nullptr;
    QAction* N1 = nullptr; // 运行(&R)
    QAction* D1 = nullptr; // 删除(&D)
    QAction* A1 = nullptr; // 增加(&A)
    QAction* O1 = nullptr; // 打开(&O)
    QAction* C2 = nullptr; // 关闭(&C)

    // The row the editor shows; -1 when a row was made current with nothing selected.
    int MonitorCurrent = 0;
    // True: the next OK appends a row; false: it rewrites the current one.
    bool MonitorAdding = false;

    // Shows one row in the editor.
    void showEntry(int row);

    void AppListBoxClick();
    void AppListBoxMouseMove(int row);
    void AppListBoxMouseDown();
    void AppListBoxDblClick();
    void AppListBoxDrawItem(QPainter* canvas, const QStyleOptionViewItem& option, int row);
    void AddButtonClick();
    void CancelButtonClick();
    void OkButtonClick();
    void O1Click();
    void C2Click();
    void DelButtonClick();
    void AppEditChange();
    void OpenAppButClick();

    void AppRunTimeCheckBoxClick();
    void AppRunTimeEditChange();
    // Shows the timer's settings without running the handlers: the watch applied them already.
    void showTimerSettings(bool on, const QString& intervalText);
    // Begins a monitor pass; it goes on from the event loop as its walks come.
    void AppRunTimerTimer();
    // True from a pass's start until its end.
    bool passRunning() const;

signals:
    // A pass has ended, also early by an error; its timer is on again.
    void passFinished();

private:
    void buildPopupMenu();
    // Checks the radio button of a mode; a mode that is neither leaves both unchecked.
    void showMode(const QString& mode);
    // OK's storing step: appends the editor as a row or rewrites the current one.
    void storeEditor(const QString& path, bool adding);

    MonitorList& list_;
    PageContext& context_;
    QAction* delInList_ = nullptr; // keeps Del in the list away from the main menu's K1
    MonitorWatch& watch_;
};

} // namespace tarvonel
