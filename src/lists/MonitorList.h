#pragma once

#include "lists/MonitorEntry.h"
#include "lists/RowList.h"

namespace tarvonel {

// The monitor's programs, in list order; row numbers are the only key.
class MonitorList : public RowList<MonitorEntry> {
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, ModeRole };
    using RowList::RowList;

    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace tarvonel
