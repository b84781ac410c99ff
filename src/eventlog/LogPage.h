#pragma once

#include <QWidget>

#include <functional>

#include "eventlog/LogReader.h"

class QAction;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tarvonel {

class EventLog;

// The page "日志": shows the last part of logo.txt as of its last reload, empties it, exports it.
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
    // Opens the log at start; the page shows what the file held before the start line.
    void openLogAtStart();
    // Older lines of the shown part still wait to be put on the page: they go on in small
    // pieces while the page is visible, so a large log never holds up the window.
    bool hasOlderLinesWaiting() const { return !olderLinesWaiting_.isEmpty(); }

    void ReBitBtnClick();
    void ClearBitbtnClick();
    void OutBitBtnClick();
    void CleanCheckBoxClick();
    void N18Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showUpdate(LogReader::Update update);
    void replaceShown(LogReader::Update update);
    void appendShown(const LogReader::Update& update);
    void clearShown();
    void showNote();
    void dropOldest(qsizetype characters);
    void putOlderPiece();
    // Where the log's lines begin on the page: after the note, when it is shown.
    int linesStart() const;
    void scrollToEnd();
    // Runs `work` on a worker while the window goes on painting; false when the program was
    // asked to end meanwhile (the work has still finished).
    bool runBesideTheWindow(const std::function<void()>& work);

    platform::Os& os_;
    EventLog& log_;
    bool& cleanFlag_;
    LogReader reader_;
    QAction* N18_ = nullptr;
    QTimer* fillTimer_ = nullptr;
    QString olderLinesWaiting_; // older than everything on the page, newer than the note
    bool noteShown_ = false;
    // The document holds the shown part as of the last reload; false while the page is hidden.
    bool documentCurrent_ = false;
    bool exporting_ = false;
};

} // namespace tarvonel
