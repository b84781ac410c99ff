/*
 * A list view that leaves the contents of its rows to a handler and reports what the user does as
 * signals. Painting goes from the view to the delegate, from there to the handler set by
 * setDrawItem, which can call back into drawRow with the row's icon, mark and label. Mouse and key
 * events pass through QListView so that the selection is settled before userSelected is emitted.
 * Selecting through selectRow emits none of these signals.
 */
#include "widgets/OwnerDrawnListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include "widgets/ErrorGuard.h"
#include "widgets/RowLabel.h"

namespace tarvonel::widgets {

// Hands every row to the page's handler, then draws the focus frame: the handler draws the row's
// contents only, as the page has nothing to do with focus.
class OwnerDrawnRowDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawnRowDelegate(OwnerDrawnListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (list_->draw_)
            runGuarded([&] { list_->draw_(painter, option, index.row()); });
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the part common to all style options, such as the rectangle, state and
            // palette, which is what a focus frame needs.
            focus.QStyleOption::operator=(option);
            list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {list_->viewport()->width(), OwnerDrawnListBox::rowHeight};
    }

private:
    OwnerDrawnListBox* list_;
};

OwnerDrawnListBox::OwnerDrawnListBox(RowLayout layout, QWidget* parent) : QListView(parent), layout_(layout) {
    setItemDelegate(new OwnerDrawnRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all; this holds because sizeHint gives every row the same
    // height.
    setUniformItemSizes(true);
    // Without tracking, move events come only while a button is down, and hovered would stay
    // silent for a plain pointer.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void OwnerDrawnListBox::setDrawItem(DrawItem draw) { draw_ = std::move(draw); }

void OwnerDrawnListBox::setPopupMenu(QMenu* menu) {
    // The signal gives the point in viewport coordinates, while popup wants a screen position.
    connectGuarded(this, &QWidget::customContextMenuRequested, menu,
                   [this, menu](const QPoint& at) { menu->popup(viewport()->mapToGlobal(at)); });
}

int OwnerDrawnListBox::standardIconWidth() { return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize); }

void OwnerDrawnListBox::drawRow(QPainter& canvas, const QStyleOptionViewItem& option, const RowParts& parts) const {
    // Disabled is tested first, so a disabled list keeps its disabled colours even in the active
    // window.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect& r = option.rect;
    // With W = 32 an offset of {2, -15} gives 2 * 32 - 15 = 49, so that part starts 49 pixels from
    // the row's left edge.
    const int w = standardIconWidth();

    canvas.save();
    // Keeps a long label out of the neighbouring rows; restore() lifts the clip again before the
    // delegate draws the focus frame.
    canvas.setClipRect(r);
    canvas.fillRect(r, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    if (!parts.icon.isNull())
        canvas.drawPixmap(r.left() + 1, r.top(), parts.icon.pixmap(16, 16));
    if (layout_.mark && !parts.mark.isNull())
        canvas.drawPixmap(r.left() + layout_.mark->from(w), r.top(), parts.mark);
    canvas.setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    drawRowLabel(canvas, r, r.left() + layout_.label.from(w), font(), parts.label);
    canvas.restore();
}

int OwnerDrawnListBox::rowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void OwnerDrawnListBox::selectRow(int row) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

int OwnerDrawnListBox::selectedRow() const {
    // A view has no selection model until a model is set.
    if (!selectionModel())
        return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void OwnerDrawnListBox::mousePressEvent(QMouseEvent* event) {
    emit mouseWentDown();
    // Kept until the release, so that a click begun on the empty area below the rows does not
    // count as a choice.
    pressedOnRow_ = rowAt(event->position().toPoint()) >= 0;
    // A press below the last row keeps the selection, as a list box does.
    if (pressedOnRow_)
        QListView::mousePressEvent(event);
}

void OwnerDrawnListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // Clicking the row that is already selected emits too, since only the press position is
    // checked and not a change.
    if (event->button() == Qt::LeftButton && pressedOnRow_)
        emit userSelected();
    pressedOnRow_ = false;
}

void OwnerDrawnListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    if (const int row = rowAt(event->position().toPoint()); row >= 0)
        emit hovered(row);
}

void OwnerDrawnListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}

void OwnerDrawnListBox::keyPressEvent(QKeyEvent* event) {
    // The state before the key is compared with the state after it, so a key that moves nothing,
    // such as Up on the first row, emits nothing.
    const int before = selectedRow();
    const QModelIndex currentBefore = currentIndex();
    QListView::keyPressEvent(event);
    if (selectedRow() != before || currentIndex() != currentBefore)
        emit userSelected();
}

void OwnerDrawnListBox::resizeEvent(QResizeEvent* event) {
    // Only whole rows are shown: what is left below the last whole row is margin, not a part row.
    const int inner = height() - 2 * frameWidth();
    // A height of 205 with a frame of 2 leaves 201 inside; 201 % 16 = 9 becomes the bottom margin
    // and the viewport shows 192 pixels, 12 rows.
    const int spare = inner > 0 ? inner % rowHeight : 0;
    // Setting margins can resize the viewport and lead back here. The spare part comes from the
    // widget's full height, which margins do not change, so the second pass finds them equal and
    // stops.
    if (viewportMargins().bottom() != spare)
        setViewportMargins(0, 0, 0, spare);
    QListView::resizeEvent(event);
}

} // namespace tarvonel::widgets
