#include "widgets/MessageBox.h"

#include <QPushButton>

#include "widgets/RunModal.h"

namespace tarvonel::widgets {

namespace {

QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void showMessage(QWidget* parent, const QString& text, const QString& caption, BoxIcon icon) {
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
    box.setObjectName("MessageBox");
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    runModal(box);
}

bool askYesNo(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName("MessageBox");
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return runModal(box) == QMessageBox::Yes;
}

} // namespace tarvonel::widgets
