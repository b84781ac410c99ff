#pragma once

#include "lists/RowList.h"
#include "lists/UpdateEntry.h"

namespace tarvonel {

// The updater's sources and destinations, in list order; row numbers are the only key.
class UpdateList : public RowList<UpdateEntry> {
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, DestinationRole };
    using RowList::RowList;

    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace tarvonel
