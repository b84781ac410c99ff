#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;

namespace tarvonel {

namespace widgets {
class SpinEdit;
}

// The page "进程": the process list, the module list of the chosen process, and the timed refresh.
class ProcessPage : public QWidget {
    Q_OBJECT
public:
    explicit ProcessPage(QWidget* parent = nullptr);

    QTreeWidget* ProcListView = nullptr;
    QTreeWidget* DllListView = nullptr;
    QPushButton* KillButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* SaveBitBtn = nullptr;
    QPushButton* PrintBitBtn = nullptr;
    QPushButton* PrintSetupBitBtn = nullptr;
    QCheckBox* TimeCheckBox = nullptr;
    widgets::SpinEdit* TimeEdit = nullptr;
    QLabel* SecondL = nullptr;
    QTextEdit* RichEdit = nullptr; // hidden; lays out the report for printing
    QTimer* Timer = nullptr;

    // Which of the two lists the user touched last; the file version window opens with its file.
    bool ProcListLastUsed = true;

    void TimeCheckBoxClick();
    void TimeEditChange();

signals:
    // The timer's tick and the refresh commands; the window rebuilds the list.
    void refreshRequested();
};

} // namespace tarvonel
