#pragma once

#include <QString>

#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"
#include "support/ProcessListRows.h"

// Refreshes the process page and chooses the row of the process called `name`, as a user would
// before a command of the main menu; true when such a row is now the selected process.
inline bool chooseProcess(tarvonel::ProcessPage* page, const QString& name) {
    page->RefreshButtonClick();
    const tarvonel::ProcessListModel& list = page->processList();
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i).columns.name == name)
            process_list::select(page, i);
    return page->selectedProcess().has_value();
}
