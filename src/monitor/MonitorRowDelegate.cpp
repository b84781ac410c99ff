/*
 * Paints the monitor list's rows from model data: the path under the display role decides whether
 * the row is drawn, and the icon, mode and label roles fill it. paint asks the Os object, held by
 * reference and so needed as long as the delegate paints, about the file and leaves the content to
 * paintRow. The focus frame follows as a separate step, on top of the row. sizeHint takes its
 * height from the list box.
 */
#include "monitor/MonitorRowDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "lists/MonitorList.h"
#include "monitor/MonitorListBox.h"
#include "platform/Os.h"
#include "widgets/ImageLibrary.h"
#include "widgets/RowLabel.h"

namespace tarvonel {

MonitorRowDelegate::MonitorRowDelegate(platform::Os& os, QObject* parent) : QStyledItemDelegate(parent), os_(os) {}

int MonitorRowDelegate::standardIconWidth() { return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize); }

void MonitorRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Looked up at every paint: a program deleted meanwhile disappears from the list at once.
    if (os_.isExistingFile(index.data(Qt::DisplayRole).toString()))
        paintRow(painter, option, index);
    // The focus frame comes from the list itself, drawn or not.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base part (rectangle, state, palette), since the view item option is a
        // sibling type, not a focus option.
        focus.QStyleOption::operator=(option);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
}

void MonitorRowDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Disabled is tested first, so a disabled row keeps the disabled colours even in the active
    // window.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QBrush brush = option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base);
    const QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect& r = option.rect;
    const int w = standardIconWidth();

    // The clip and pen set below must not reach the focus frame or the next row.
    painter->save();
    painter->setClipRect(r);
    painter->fillRect(r, brush);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        painter->drawPixmap(r.left() + 1, r.top(), icon.pixmap(16, 16));
    // Any mode other than monitorModeOpen gets the close image.
    const bool open = index.data(MonitorList::ModeRole).toString() == QLatin1String(monitorModeOpen);
    // With a standard width of 32 the ball starts 24 pixels from the row's left edge and the label
    // at 49.
    painter->drawPixmap(r.left() + w - 8, r.top(),
                        widgets::ImageLibrary::image(open ? widgets::ImageModeOpen : widgets::ImageModeClose));
    painter->setPen(ink);
    widgets::drawRowLabel(*painter, r, r.left() + 2 * w - 15, option.font,
                          index.data(MonitorList::LabelRole).toString());
    painter->restore();
}

QSize MonitorRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), MonitorListBox::rowHeight};
}

} // namespace tarvonel
