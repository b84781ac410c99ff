#include "versioninfo/FileVersionCommand.h"

#include <QTreeWidget>

#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "versioninfo/TMainForm.h"

namespace tarvonel {

void openFileVersionWindow(QWidget* owner, platform::Os& os, const ProcessPage& page) {
    const QTreeWidget* list = page.ProcListLastUsed ? page.ProcListView : page.DllListView;
    std::optional<QString> chosenFile;
    if (const QList<QTreeWidgetItem*> selected = list->selectedItems(); !selected.isEmpty())
        chosenFile = selected.constFirst()->text(2);
    TMainForm form(os, chosenFile, owner);
    form.exec();
}

} // namespace tarvonel
