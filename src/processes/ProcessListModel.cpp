#include "processes/ProcessListModel.h"

#include <QHash>

#include "text/ShownName.h"

namespace tarvonel {

namespace {

// An ID handed out again, even to the same program, names another process: its start time tells.
bool sameProcess(const platform::ProcessEntry& first, const platform::ProcessEntry& second) {
    return first.processId == second.processId && first.startTime == second.startTime &&
           first.exeFile == second.exeFile;
}

} // namespace

int ProcessListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int ProcessListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ProcessListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    const ListRow& columns = rows_[static_cast<size_t>(index.row())].columns;
    switch (index.column()) {
    // Shown decoded, escapes for control characters; the rows keep the names the system gave.
    case NameColumn: return text::shownName(columns.name);
    case IdColumn: return columns.id;
    case PathColumn: return text::shownName(columns.path);
    default: return {};
    }
}

QVariant ProcessListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return QStringLiteral("进程");
    case IdColumn: return QStringLiteral("ID");
    case PathColumn: return QStringLiteral("路径");
    default: return {};
    }
}

void ProcessListModel::show(const ProcessSnapshot& snapshot) {
    // The monitor pass shows one walk for many rows: the second time there is nothing to compare.
    if (snapshot.serial != 0 && snapshot.serial == shownSerial_)
        return;
    const std::vector<platform::ProcessEntry>& shown = snapshot.processes;
    shownSerial_ = snapshot.serial;
    // Lets keptFrom look a row up by ID instead of searching the walk; for a repeated ID the last
    // position wins.
    QHash<std::uint32_t, size_t> positionInShown;
    positionInShown.reserve(static_cast<qsizetype>(shown.size()));
    for (size_t j = 0; j < shown.size(); ++j)
        positionInShown.insert(shown[j].processId, j);
    // True when a row's process is still to come at or after position j of the new walk.
    auto keptFrom = [&](const ProcessListRow& row, size_t j) {
        const auto found = positionInShown.constFind(row.process.processId);
        return found != positionInShown.cend() && *found >= j && sameProcess(shown[*found], row.process);
    };

    // Both lists follow the walk's order, so one pass over them finds what came and what went.
    size_t i = 0;
    size_t j = 0;
    // Rows A B C against the walk A C D: A matches, B is removed, C matches, D is inserted at the
    // end. If A B becomes B A, B is inserted before A and the old B falls to the removal after the
    // loop.
    while (j < shown.size()) {
        if (i < rows_.size() && sameProcess(rows_[i].process, shown[j])) {
            ++i;
            ++j;
            continue;
        }
        if (i < rows_.size() && !keptFrom(rows_[i], j)) {
            size_t end = i + 1;
            while (end < rows_.size() && !sameProcess(rows_[end].process, shown[j]) && !keptFrom(rows_[end], j))
                ++end;
            // Qt wants the last row included, hence end - 1, and wants the call before the rows
            // change.
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
            continue;
        }
        // The row at i (if any) comes later in the walk: what stands before it there is new.
        size_t end = j + 1;
        while (end < shown.size() && !(i < rows_.size() && sameProcess(rows_[i].process, shown[end])))
            ++end;
        std::vector<ProcessListRow> added;
        added.reserve(end - j);
        for (size_t k = j; k < end; ++k)
            added.push_back({processRow(shown[k]), shown[k]});
        // With i = 2 and three added rows, the new rows are 2 to 4.
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(i + added.size() - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
        endInsertRows();
        i += added.size();
        j = end;
    }
    // The walk is used up, so the rows still left have no counterpart in it.
    if (i < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(i), count() - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.end());
        endRemoveRows();
    }
}

std::vector<ListRow> ProcessListModel::columns() const {
    std::vector<ListRow> all;
    all.reserve(rows_.size());
    for (const ProcessListRow& row : rows_)
        all.push_back(row.columns);
    return all;
}

// at() throws for a row out of range, negative ones included, before the views are told of a
// removal.
void ProcessListModel::removeAt(int row) {
    (void)at(row);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

} // namespace tarvonel
