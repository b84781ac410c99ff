#pragma once

#include <QAbstractListModel>

#include <vector>

namespace tarvonel {

// One sequence of rows behind a list box: the box shows the model, so its items and the rows
// can never fall out of step. The display text is the row's path; the label and icon are roles.
template <typename Entry>
class RowList : public QAbstractListModel {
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
