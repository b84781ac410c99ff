#include "lists/PassRows.h"

#include <QAbstractItemModel>

namespace tarvonel {

PassRows::PassRows(const QAbstractItemModel& list) : end_(list.rowCount()) {
    using Model = QAbstractItemModel;
    connections_.push_back(QObject::connect(&list, &Model::rowsRemoved,
                                            [this](const QModelIndex&, int first, int last) { removed(first, last); }));
    connections_.push_back(QObject::connect(
        &list, &Model::rowsInserted, [this](const QModelIndex&, int first, int last) { inserted(first, last); }));
    connections_.push_back(QObject::connect(&list, &Model::modelReset, [this] {
        next_ = end_ = 0;
        current_ = -1;
    }));
}

PassRows::~PassRows() {
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void PassRows::removed(int first, int last) {
    const int count = last - first + 1;
    // A position after the removed rows moves up; one inside them lands on the first row after them.
    auto follow = [&](int& position) {
        if (position > last)
            position -= count;
        else if (position > first)
            position = first;
    };
    follow(next_);
    follow(end_);
    if (current_ > last)
        current_ -= count;
    else if (current_ >= first)
        current_ = -1;
}

void PassRows::inserted(int first, int last) {
    const int count = last - first + 1;
    // Rows inserted before a position push it down; rows appended at the end are not the pass's.
    if (next_ > first)
        next_ += count;
    if (end_ > first)
        end_ += count;
    if (current_ >= first)
        current_ += count;
}

} // namespace tarvonel
