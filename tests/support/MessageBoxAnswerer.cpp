/*
 * Closes modal message boxes and file dialogs from a 10 ms timer, which still fires inside the
 * event loop a modal dialog runs. Each tick looks at the active modal widget and takes the front
 * entry of the matching queue, button answers for boxes and paths for file dialogs. Answers must
 * be queued before the call that opens the dialog, since that call blocks until it is closed.
 */
#include "support/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Every answerer alive: a box is unexpected only when none of them holds an answer.
std::vector<const MessageBoxAnswerer*>& liveAnswerers() {
    static std::vector<const MessageBoxAnswerer*> answerers;
    return answerers;
}

MessageBoxAnswerer::Box recorded(const QMessageBox* box) {
    MessageBoxAnswerer::Box seen;
    seen.text = box->text();
    seen.caption = box->windowTitle();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text();
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    return seen;
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer() {
    liveAnswerers().push_back(this);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer_.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    auto& answerers = liveAnswerers();
    // Without this, another answerer's poll would read the queue of a destroyed object.
    answerers.erase(std::remove(answerers.begin(), answerers.end(), this), answerers.end());
}

void MessageBoxAnswerer::answerNextBox(QMessageBox::StandardButton button, std::function<void()> whileOpen) {
    boxAnswers_.push_back({button, std::move(whileOpen)});
}

void MessageBoxAnswerer::answerNextFileDialog(const QString& path) {
    fileAnswers_.push_back(path);
}

void MessageBoxAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
        if (!boxAnswers_.empty())
            answer(box);
        else if (std::none_of(liveAnswerers().begin(), liveAnswerers().end(),
                              [](const MessageBoxAnswerer* other) { return !other->boxAnswers_.empty(); }))
            failUnexpected(box);
        return;
    }
    // Unlike a message box, a file dialog with no path queued is left open and fails nothing.
    if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible() && !fileAnswers_.empty()) {
        const QString path = fileAnswers_.front();
        if (path.isEmpty()) {
            fileAnswers_.pop_front();
            dialog->reject();
            return;
        }
        // The name goes into the dialog's own name field, as a user would type it.
        dialog->setDirectory(QFileInfo(path).absolutePath());
        // For "/tmp/a.txt" the dialog is moved to "/tmp" and the field gets "a.txt".
        if (auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit"))
            nameField->setText(QFileInfo(path).fileName());
        else
            dialog->selectFile(path);
        // The dialog reads its folder on a thread of its own; what it finds there may still move the
        // selection onto an earlier choice. Accepted once it holds the name, else tried again.
        if (dialog->selectedFiles().value(0) != QFileInfo(path).absoluteFilePath())
            return;
        // Removed only now, so that a tick that returned above finds the same path again.
        fileAnswers_.pop_front();
        QMetaObject::invokeMethod(dialog, "accept");
    }
}

void MessageBoxAnswerer::answer(QMessageBox* box) {
    boxes_.push_back(recorded(box));
    const Answer answer = boxAnswers_.front();
    // Taken off the queue before `whileOpen` runs, so that the callback can queue more answers and
    // does not see this one as pending.
    boxAnswers_.pop_front();
    if (answer.whileOpen)
        answer.whileOpen();
    // A box without the queued button is rejected, so the test does not hang on it.
    if (QAbstractButton* button = box->button(answer.button))
        button->click();
    else
        box->reject();
}

void MessageBoxAnswerer::failUnexpected(QMessageBox* box) {
    // Copied while the box is open; the message below is built from the copy after the box is
    // closed.
    const Box seen = recorded(box);
    boxes_.push_back(seen);
    box->reject();
    const QByteArray message = QStringLiteral("an unexpected message box came up: \"%1\": \"%2\" [%3]")
                                   .arg(seen.caption, seen.text, seen.buttons.join(u'|'))
                                   .toUtf8();
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}
