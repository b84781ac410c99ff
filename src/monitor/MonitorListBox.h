#pragma once

#include <QListView>

namespace tarvonel {

// The monitor's list box: fixed rows of 16 pixels, its height cut to whole rows, and the events
// its handlers are bound to, told apart from selection changes made by code.
class MonitorListBox : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 16;

    explicit MonitorListBox(QWidget* parent = nullptr);

    // The row under a point of the viewport, or -1 below the last row.
    int rowAt(const QPoint& point) const;
    // Selects one row (nothing for a row that does not exist), as a user's click would.
    void selectRow(int row);
    // The selected row, or -1 when there is none.
    int selectedRow() const;

signals:
    // The user chose a row with the mouse or the keyboard.
    void userSelected();
    // The pointer moved over a row.
    void hovered(int row);
    // Any mouse button went down on the list.
    void pressed();
    void doubleClickedAnywhere();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool pressedOnRow_ = false;
};

} // namespace tarvonel
