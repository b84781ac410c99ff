#include "widgets/RunModal.h"

#include <QDialog>

namespace tarvonel::widgets {

int runModal(QDialog& dialog) {
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec();
}

} // namespace tarvonel::widgets
