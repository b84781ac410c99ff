#pragma once

#include <QAbstractListModel>

#include <vector>

namespace tarvonel {

// The row a list box selects once row `removed` is deleted, `selectedBefore` being the row it had
// selected (-1: none). A list box keeps no selection once its selected row is removed: then, and
// while what it still reports is row 0 or none, the first row; otherwise the row before the
// removed one (-1, none, when that was row 0).
inline int rowSelectedAfterRemoving(int removed, int selectedBefore) {
    const int stillSelected = selectedBefore == removed  ? -1
                              : selectedBefore > removed ? selectedBefore - 1
                                                         : selectedBefore;
    return stillSelected > 0 ? removed - 1 : 0;
}

// One sequence of rows behind a list box: the box shows the model, so its items and the rows
// can never fall out of step. The display text is the row's path; the label and icon are roles.
template <typename Entry> class RowList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return static_cast<int>(rows_.size()); }
    const Entry& at(int index) const { return rows_.at(static_cast<size_t>(index)); }
    const std::vector<Entry>& rows() const { return rows_; }

    void append(Entry entry) {
        beginInsertRows({}, count(), count());
        rows_.push_back(std::move(entry));
        endInsertRows();
    }
    void replace(int index, Entry entry) {
        rows_.at(static_cast<size_t>(index)) = std::move(entry);
        emit dataChanged(this->index(index), this->index(index));
    }
    void remove(int index) {
        (void)rows_.at(static_cast<size_t>(index));
        beginRemoveRows({}, index, index);
        rows_.erase(rows_.begin() + index);
        endRemoveRows();
    }
    void clear() {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

protected:
    std::vector<Entry> rows_;
};

} // namespace tarvonel
