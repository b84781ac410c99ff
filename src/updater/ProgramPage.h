#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QTimer;
class QStyleOptionViewItem;
class QToolButton;

namespace tarvonel {

class BackgroundCopier;
enum class CopyOutcome;
class UpdateList;
enum class UpdatePassEnd;
struct PageContext;

namespace widgets {
class OwnerDrawnListBox;
class ShortcutRouter;
class SpinEdit;
} // namespace widgets

// The page "程序": sources with their destinations, the editor of one row, and the update timer.
class ProgramPage : public QWidget {
    Q_OBJECT
public:
    ProgramPage(UpdateList& list, PageContext& context, QWidget* parent = nullptr);
    ~ProgramPage() override;

    // The popup menu's shortcuts act while the list has the focus.
    void routeShortcuts(widgets::ShortcutRouter& router);

    QGroupBox* GroupBox1 = nullptr;
    widgets::OwnerDrawnListBox* AppListBox1 = nullptr;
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

    QMenu* AppPopupMenu = nullptr;
    QAction* R1 = nullptr; // run, the default item (Enter)
    QAction* D2 = nullptr; // delete (Del)
    QAction* A3 = nullptr; // add (Ins)

    // The row the three edits show and that changing and deleting act on; -1 when a row was made
    // current with nothing selected.
    int UpdateCurrent = 0;
    // True: the next OK appends a row; false: it rewrites the current one.
    bool UpdateAdding = false;

    // Shows one row in the three edits.
    void showEntry(int row);

    void AppListBox1Click();
    void AppListBox1MouseMove(int row);
    void AppListBox1MouseDown();
    void AppListBox1DblClick();
    void AppListBox1DrawItem(QPainter* canvas, const QStyleOptionViewItem& option, int row);
    void AddBitBtnClick();
    void CancelBitBtnClick();
    void OkBitBtnClick();
    void DelBitBtnClick();
    void AppSEditChange();
    void OpenAppSButtonClick();
    void OpenAppDButtonClick();

    void AppTimeCheckBoxClick();
    void AppTimeEditChange();
    void AppTimerTimer();

    // True from a pass's start to its end, its copies included.
    bool updatePassRunning() const;
    // The window is closing: a copy still running is stopped (or, if it ends first, kept and
    // logged) and the pass ends there, before the settings are saved.
    void endPassAtClose();

signals:
    // A pass has ended, however it ended.
    void updatePassEnded();

private:
    struct PassRun;
    void copyEnded(CopyOutcome outcome);
    void passEnded(UpdatePassEnd end);

    void buildMenu();
    void selectRow(int row);
    bool isRow(int row) const;
    // Making a row current; false when no row is selected (the edits then keep their text).
    bool makeSelectedRowCurrent();
    void browseInto(QLineEdit* edit);

    UpdateList& list_;
    PageContext& context_;
    QAction* delInList_ = nullptr; // keeps Del in the list away from the main menu's K1
    std::shared_ptr<PassRun> pass_;            // the last pass, ended or not
    std::unique_ptr<BackgroundCopier> copier_; // goes first, so no report outlives the pass
};

} // namespace tarvonel
