#include "support/MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

MessageBoxAnswerer::MessageBoxAnswerer() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer_.start();
}

void MessageBoxAnswerer::answerNextBox(QMessageBox::StandardButton button, std::function<void()> whileOpen) {
    boxAnswers_.push_back({button, std::move(whileOpen)});
}

void MessageBoxAnswerer::answerNextFileDialog(const QString& path) { fileAnswers_.push_back(path); }

void MessageBoxAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible() && !boxAnswers_.empty()) {
        Box seen;
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        boxes_.push_back(seen);
        const Answer answer = boxAnswers_.front();
        boxAnswers_.pop_front();
        if (answer.whileOpen)
            answer.whileOpen();
        if (QAbstractButton* button = box->button(answer.button))
            button->click();
        else
            box->reject();
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible() && !fileAnswers_.empty()) {
        const QString path = fileAnswers_.front();
        fileAnswers_.pop_front();
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            // The name goes into the dialog's own name field, as a user would type it.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            if (auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit"))
                nameField->setText(QFileInfo(path).fileName());
            else
                dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    }
}
