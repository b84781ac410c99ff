#pragma once

#include <QMetaObject>

#include <vector>

class QAbstractItemModel;

namespace tarvonel {

// The rows of a list that a pass still has to visit, in order, and the row whose turn it is. While
// the pass waits for a copy the list can be edited; the rows keep their places here through it:
// removed rows are not visited (and the current row may be gone), appended ones are not visited,
// a list cleared ends the pass's rows.
class PassRows {
public:
    // The pass visits the rows the list has now.
    explicit PassRows(const QAbstractItemModel& list);
    ~PassRows();
    PassRows(const PassRows&) = delete;
    PassRows& operator=(const PassRows&) = delete;

    bool atEnd() const { return next_ >= end_; }
    // Makes the next row current and gives its number.
    int takeNext() { return current_ = next_++; }
    // The current row's number now; -1 when it was removed.
    int current() const { return current_; }

private:
    void removed(int first, int last);
    void inserted(int first, int last);

    int next_ = 0;
    int end_ = 0;
    int current_ = -1;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace tarvonel
