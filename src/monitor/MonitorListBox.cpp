/*
 * Adds to a plain list view the signals and selection helpers that a page's handlers need.
 * userSelected follows from a left release after a press on a row, or from a key that moved the
 * selection; selectRow itself emits none, so code can move the selection without setting off the
 * user's handlers.
 */
#include "monitor/MonitorListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarvonel {

MonitorListBox::MonitorListBox(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Without tracking, moves would arrive only while a button is held, and so would hovered.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int MonitorListBox::rowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void MonitorListBox::selectRow(int row) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

int MonitorListBox::selectedRow() const {
    if (!selectionModel())
        return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void MonitorListBox::mousePressEvent(QMouseEvent* event) {
    // Sent before the base class moves the selection, so a directly connected handler still sees
    // the old one.
    emit pressed();
    pressedOnRow_ = rowAt(event->position().toPoint()) >= 0;
    // A press below the last row keeps the selection, as a list box does.
    if (pressedOnRow_)
        QListView::mousePressEvent(event);
}

void MonitorListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressedOnRow_)
        emit userSelected();
    pressedOnRow_ = false;
}

void MonitorListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    if (const int row = rowAt(event->position().toPoint()); row >= 0)
        emit hovered(row);
}

void MonitorListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}

void MonitorListBox::keyPressEvent(QKeyEvent* event) {
    const int before = selectedRow();
    const QModelIndex currentBefore = currentIndex();
    QListView::keyPressEvent(event);
    if (selectedRow() != before || currentIndex() != currentBefore)
        emit userSelected();
}

void MonitorListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Only whole rows are shown: the part below the last whole row is left out of the view.
    const int height = contentsRect().height();
    // A height of 100 gives 100 % 16 = 4, and a bottom margin of 4 leaves 96 pixels, six whole
    // rows. contentsRect is not reduced by viewport margins, so the next resize starts from the
    // full height again.
    const int cut = height % rowHeight;
    if (viewportMargins().bottom() != cut)
        setViewportMargins(0, 0, 0, cut);
}

} // namespace tarvonel
