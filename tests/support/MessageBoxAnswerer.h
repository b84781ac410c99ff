#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

// Answers the program's modal message boxes and file dialogs while a test drives the window:
// each box that comes up is recorded (text, caption, icon, buttons, default button) and answered
// with the next queued answer. A message box that comes up when no living answerer has an answer
// queued fails the running test at once, naming its caption and text, and is closed, so the
// test goes on to its end instead of waiting for the watchdog.
class MessageBoxAnswerer : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString text;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        QString defaultButton;
    };

    MessageBoxAnswerer();
    ~MessageBoxAnswerer() override;

    // The next message box is answered with this button (Yes, No, Ok); `whileOpen` runs first,
    // as something else would while the user thinks (a timer's tick).
    void answerNextBox(QMessageBox::StandardButton button, std::function<void()> whileOpen = {});
    // The next file dialog chooses this path and is accepted; an empty path cancels it.
    void answerNextFileDialog(const QString& path);

    const std::vector<Box>& boxes() const { return boxes_; }
    int pendingAnswers() const { return static_cast<int>(boxAnswers_.size() + fileAnswers_.size()); }
    void clear() { boxes_.clear(); }

private:
    void poll();
    void answer(QMessageBox* box);
    void failUnexpected(QMessageBox* box);

    QTimer timer_;
    struct Answer {
        QMessageBox::StandardButton button;
        std::function<void()> whileOpen;
    };
    std::deque<Answer> boxAnswers_;
    std::deque<QString> fileAnswers_;
    std::vector<Box> boxes_;
};
