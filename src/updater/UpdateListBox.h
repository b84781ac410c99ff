#pragma once

#include <QListView>

#include <functional>

class QStyleOptionViewItem;

namespace tarvonel {

// The list box of the program page: rows of a fixed 16 pixels that the page draws itself, a
// height cut to whole rows, and its mouse and keyboard events handed to the page's handlers
// (each entered through the program's error guard).
class UpdateListBox : public QListView {
public:
    static constexpr int rowHeight = 16;

    explicit UpdateListBox(QWidget* parent = nullptr);

    std::function<void()> onClick;                  // the selection changed by mouse or keyboard
    std::function<void(const QPoint&)> onMouseMove; // viewport coordinates
    std::function<void()> onMouseDown;              // any button
    std::function<void()> onDoubleClick;
    std::function<void(QPainter*, const QStyleOptionViewItem&, int row)> onDrawItem;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int selectedRow() const;
};

} // namespace tarvonel
