#pragma once

#include <QStyledItemDelegate>

namespace tarvonel {

namespace platform {
class Os;
}

// Draws one row of the monitor list: the program's icon, the blue (open) or red (close) ball and
// the label. A row whose program file is missing is not drawn at all.
class MonitorRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MonitorRowDelegate(platform::Os& os, QObject* parent = nullptr);

    // The system's standard icon width: the ball and the label are placed by it.
    static int standardIconWidth();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    platform::Os& os_;
};

} // namespace tarvonel
