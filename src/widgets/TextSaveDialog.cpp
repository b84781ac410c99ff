/*
 * Builds a configured save dialog and returns it unshown; a non-null parent deletes it with its
 * other children.
 */
#include "widgets/TextSaveDialog.h"

#include <QFileDialog>

namespace tarvonel::widgets {

QFileDialog* makeTextSaveDialog(QWidget* parent, const char* name) {
    auto* dialog = new QFileDialog(parent, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A typed name without a suffix gets this one: list becomes list.txt.
    dialog->setDefaultSuffix("txt");
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

} // namespace tarvonel::widgets
