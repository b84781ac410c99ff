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
    // What a screen reader says of the row: what the row shows, its label and its mode, not the path.
    case Qt::AccessibleTextRole: {
        const QString shown = entry.label.isEmpty() ? entry.path : entry.label;
        if (entry.mode == QLatin1String(monitorModeOpen))
            return shown + QStringLiteral("，打开");
        if (entry.mode == QLatin1String(monitorModeClose))
            return shown + QStringLiteral("，关闭");
        return shown;
    }
    case Qt::AccessibleDescriptionRole: return entry.path;
    default: return {};
    }
}

} // namespace tarvonel
