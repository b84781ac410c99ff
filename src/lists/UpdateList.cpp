#include "lists/UpdateList.h"

namespace tarvonel {

QVariant UpdateList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const UpdateEntry& entry = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return entry.source;
    case Qt::DecorationRole: return entry.icon;
    case LabelRole: return entry.label;
    case DestinationRole: return entry.destination;
    // What a screen reader says of the row: its label, as the row shows it.
    case Qt::AccessibleTextRole: return entry.label.isEmpty() ? entry.source : entry.label;
    case Qt::AccessibleDescriptionRole: return entry.source;
    default: return {};
    }
}

} // namespace tarvonel
