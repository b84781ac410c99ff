#pragma once

#include <QWidget>

#include "eventlog/LogReader.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace tarvonel {

class EventLog;

// The page "日志": shows logo.txt as of its last reload, empties it, exports it.
class LogPage : public QWidget {
    Q_OBJECT
public:
    LogPage(platform::Os& os, EventLog& log, bool& cleanFlag, QWidget* parent = nullptr);

    QGroupBox* GroupBox3 = nullptr;
    QPlainTextEdit* LogoMemo = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QPushButton* ReBitBtn = nullptr;
    QPushButton* ClearBitbtn = nullptr;
    QPushButton* OutBitBtn = nullptr;
    QCheckBox* CleanCheckBox = nullptr;
    QFileDialog* SaveDialog = nullptr; // made by saveDialog()
    // The export's save dialog, made on first use.
    QFileDialog* saveDialog();

    // The menu item that mirrors CleanCheckBox.
    void attachCleanMenuItem(QAction* N18);
    // The text the log held when the program started.
    void showStartText(const QString& text);

    void ReBitBtnClick();
    void ClearBitbtnClick();
    void OutBitBtnClick();
    void CleanCheckBoxClick();
    void N18Click();

private:
    platform::Os& os_;
    EventLog& log_;
    bool& cleanFlag_;
    LogReader reader_;
    QAction* N18_ = nullptr;
};

} // namespace tarvonel
