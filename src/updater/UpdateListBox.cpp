/*
 * Passes Qt's mouse, key and paint events to optional callbacks, each run through runGuarded. The
 * event overrides also call QListView, which keeps its own selection handling, and the order of
 * the two calls decides which selection a callback sees.
 */
#include "updater/UpdateListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "widgets/ErrorGuard.h"

namespace tarvonel {

using widgets::runGuarded;

namespace {

class OwnerDrawnRows : public QStyledItemDelegate {
public:
    explicit OwnerDrawnRows(UpdateListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (list_->onDrawItem)
            runGuarded([&] { list_->onDrawItem(painter, option, index.row()); });
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {list_->viewport()->width(), UpdateListBox::rowHeight};
    }

private:
    UpdateListBox* list_;
};

} // namespace

UpdateListBox::UpdateListBox(QWidget* parent) : QListView(parent) {
    setItemDelegate(new OwnerDrawnRows(this));
    setUniformItemSizes(true);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int UpdateListBox::selectedRow() const {
    // There is no selection model until a model is set; that also reads as -1.
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void UpdateListBox::mousePressEvent(QMouseEvent* event) {
    // Runs before QListView handles the press, so the handler still sees the old selection.
    if (onMouseDown)
        runGuarded(onMouseDown);
    QListView::mousePressEvent(event);
}

void UpdateListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    if (onMouseMove) {
        const QPoint at = event->position().toPoint();
        runGuarded([&] { onMouseMove(at); });
    }
}

void UpdateListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    // A release on blank space below the rows is no click.
    if (onClick && event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        runGuarded(onClick);
}

void UpdateListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (onDoubleClick && event->button() == Qt::LeftButton)
        runGuarded(onDoubleClick);
}

void UpdateListBox::keyPressEvent(QKeyEvent* event) {
    // Keys that leave the selected row unchanged must not count as a click.
    const int before = selectedRow();
    QListView::keyPressEvent(event);
    if (onClick && selectedRow() != before)
        runGuarded(onClick);
}

// Rows fit the height exactly: what is left below the last whole row is margin, not a part row.
void UpdateListBox::resizeEvent(QResizeEvent* event) {
    // With height 103 and frame width 1, inner is 101: six rows of 16 and a spare 5.
    const int inner = height() - 2 * frameWidth();
    const int spare = inner > 0 ? inner % rowHeight : 0;
    // Changing the margins resizes the viewport and can re-enter this handler; the comparison ends
    // that.
    if (viewportMargins().bottom() != spare)
        setViewportMargins(0, 0, 0, spare);
    QListView::resizeEvent(event);
}

} // namespace tarvonel
