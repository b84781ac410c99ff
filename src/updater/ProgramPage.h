#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tarvonel {

class UpdateList;
struct PageContext;

namespace widgets {
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "程序": sources with their destinations, the editor of one row, and the update timer.
class ProgramPage : public QWidget {
    Q_OBJECT
public:
    ProgramPage(UpdateList& list, PageContext& context, QWidget* parent = nullptr);

    // The popup menu's shortcuts act while the list has the focus.
    void routeShortcuts(widgets::ShortcutRouter& router);

    QGroupBox* GroupBox1 = nullptr;
    QListView* AppListBox1 = nullptr;
    QLineEdit* AppSEdit = nullptr;
    QToolButton* OpenAppSButton = nullptr;
    QLineEdit* AppDEdit = nullptr;
    QToolButton* OpenAppDButton = nullptr;
    QLineEdit* TagEdit = nullptr;
    QGroupBox* RemindGroupBox = nullptr;
    QRadioButton* RemindRadioButton = nullptr;
    QRadioButton* NoRemindRadioButton = nullptr;
    QCheckBox* RunAppCheckBox = nullptr;
    QCheckBox* AppTimeCheckBox = nullptr;
    widgets::SpinEdit* AppTimeEdit = nullptr;
    QLabel* ApptimeL = nullptr;
    QPushButton* OkBitBtn = nullptr;
    QPushButton* CancelBitBtn = nullptr;
    QPushButton* AddBitBtn = nullptr;
    QPushButton* DelBitBtn = nullptr;
    QTimer* AppTimer = nullptr;

    int UpdateCurrent = 0;
    bool UpdateAdding = false;

    void showEntry(int row);

    void AppTimeCheckBoxClick();
    void AppTimeEditChange();
    void AppTimerTimer();

private:
    UpdateList& list_;
    PageContext& context_;
};

} // namespace tarvonel
