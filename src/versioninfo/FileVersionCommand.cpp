#include "versioninfo/FileVersionCommand.h"

#include <QTreeWidget>

#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "versioninfo/TMainForm.h"

namespace tarvonel {

void openFileVersionWindow(QWidget* owner, platform::Os& os, const ProcessPage& page) {
    std::optional<QString> chosenFile;
    if (page.ProcListLastUsed) {
        if (const std::optional<ListRow> process = page.selectedProcess())
            chosenFile = process->path;
    } else if (const QList<QTreeWidgetItem*> selected = page.DllListView->selectedItems(); !selected.isEmpty()) {
        chosenFile = selected.constFirst()->text(2);
    }
    TMainForm form(os, chosenFile, owner);
    form.exec();
}

} // namespace tarvonel
