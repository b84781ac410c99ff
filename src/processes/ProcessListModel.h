#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

#include "processes/ProcessRows.h"
#include "processes/ProcessSnapshot.h"

namespace tarvonel {

// One process as the process list holds it: the three columns it shows, and the entry of the walk.
struct ProcessListRow {
    ListRow columns;
    platform::ProcessEntry process;
};

// The process list as data: name, hexadecimal ID and path of every process of the last walk shown,
// in walk order. The process page shows it; the monitor pass, the report and the version window
// read it.
class ProcessListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, IdColumn, PathColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows a walk. Rows whose process stays are kept as they are; only the processes that came or
    // went are inserted or removed, so a view keeps its scroll position and repaints little.
    void show(const ProcessSnapshot& snapshot);
    // The serial of the walk shown last; 0 before the first.
    std::uint64_t shownSerial() const { return shownSerial_; }

    int count() const { return static_cast<int>(rows_.size()); }
    const ProcessListRow& at(int row) const { return rows_.at(static_cast<size_t>(row)); }
    // The three columns of every row, top to bottom.
    std::vector<ListRow> columns() const;
    // Takes one row out, as ending its process from the list does.
    void removeAt(int row);

private:
    std::vector<ProcessListRow> rows_;
    std::uint64_t shownSerial_ = 0;
};

} // namespace tarvonel
