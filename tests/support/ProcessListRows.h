#pragma once

#include <QItemSelectionModel>
#include <QTreeView>

#include <cstdint>
#include <optional>

#include "processes/ProcessId.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"

// The process page's list as a test reads and chooses its rows.
namespace process_list {

inline int rowWithId(const tarvonel::ProcessPage* page, std::uint32_t id) {
    const QString shown = tarvonel::formatProcessId(id);
    const tarvonel::ProcessListModel& list = const_cast<tarvonel::ProcessPage*>(page)->processList();
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i).columns.id == shown)
            return i;
    return -1;
}

// The row's three columns, or nothing when no row shows that process.
inline std::optional<tarvonel::ListRow> columnsOf(const tarvonel::ProcessPage* page, std::uint32_t id) {
    const int row = rowWithId(page, id);
    if (row < 0)
        return std::nullopt;
    return const_cast<tarvonel::ProcessPage*>(page)->processList().at(row).columns;
}

inline int count(const tarvonel::ProcessPage* page) {
    return const_cast<tarvonel::ProcessPage*>(page)->processList().count();
}

inline bool nothingSelected(const tarvonel::ProcessPage* page) {
    return !page->ProcListView->selectionModel()->hasSelection();
}

// Makes a row current and selected, as a click does.
inline void select(tarvonel::ProcessPage* page, int row) {
    const QModelIndex index = page->processList().index(row, 0);
    page->ProcListView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

inline QRect rectOf(const tarvonel::ProcessPage* page, int row) {
    return page->ProcListView->visualRect(const_cast<tarvonel::ProcessPage*>(page)->processList().index(row, 0));
}

} // namespace process_list
