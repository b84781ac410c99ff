/*
 * Answers a list box's queries about one row, with the path as its text; an invalid or outdated
 * index gives an empty value.
 */
#include "lists/MonitorList.h"

namespace tarvonel {

QVariant MonitorList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const MonitorEntry& entry = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return entry.path;
    case Qt::DecorationRole: return entry.icon;
    case LabelRole: return entry.label;
    case ModeRole: return entry.mode;
    default: return {};
    }
}

} // namespace tarvonel
