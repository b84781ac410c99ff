#pragma once

#include <QString>
#include <QTreeWidget>

#include "processes/ProcessPage.h"

// Refreshes the process page and chooses the row of the process called `name`, as a user would
// before a command of the main menu; true when such a row is now the selected process.
inline bool chooseProcess(tarvonel::ProcessPage* page, const QString& name) {
    page->RefreshButtonClick();
    for (int i = 0; i < page->ProcListView->topLevelItemCount(); ++i)
        if (page->ProcListView->topLevelItem(i)->text(0) == name)
            page->ProcListView->setCurrentItem(page->ProcListView->topLevelItem(i));
    return page->selectedProcess().has_value();
}
