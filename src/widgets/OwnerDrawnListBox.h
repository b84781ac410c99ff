#pragma once

#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QStyleOptionViewItem;

namespace tarvonel::widgets {

// A place along a row from its left edge, in the style's standard icon width W and pixels:
// {2, -15} is 2W - 15. Rows are laid out by W, as the system lays out icons.
struct RowOffset {
    int iconWidths = 0;
    int pixels = 0;
    int from(int standardIconWidth) const { return iconWidths * standardIconWidth + pixels; }
};

// Where a list's rows put their parts: the row's 16-pixel icon always at left + 1, then an
// optional mark (a 16-pixel image) and the label.
struct RowLayout {
    std::optional<RowOffset> mark;
    RowOffset label;
};

// What one row shows.
struct RowParts {
    QIcon icon;
    QPixmap mark; // null: none
    QString label;
};

// A list box whose rows its page draws: fixed rows of 16 pixels, a height cut to whole rows, the
// page's popup menu on the right button, and the mouse and key events the page's handlers are
// bound to, told apart from selection changes made by code. The monitor's and the program page's
// lists are both one of these, each with its own row layout.
class OwnerDrawnListBox : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 16;
    // The page's handler that draws row `row`; the box then draws the focus frame of a focused row.
    using DrawItem = std::function<void(QPainter*, const QStyleOptionViewItem&, int row)>;

    explicit OwnerDrawnListBox(RowLayout layout, QWidget* parent = nullptr);

    void setDrawItem(DrawItem draw);
    // The menu the right button opens where the pointer is.
    void setPopupMenu(QMenu* menu);

    // The system's standard icon width W.
    static int standardIconWidth();
    // Draws a row as the layout places it: filled with the list's colours (the highlight's when
    // selected), then the icon, the mark and the label in the matching text colour.
    void drawRow(QPainter& canvas, const QStyleOptionViewItem& option, const RowParts& parts) const;

    // The row under a point of the viewport, or -1 below the last row.
    int rowAt(const QPoint& point) const;
    // Selects one row as a user's click would; nothing for a row that does not exist.
    void selectRow(int row);
    // The selected row, or -1 when there is none.
    int selectedRow() const;

signals:
    // The user chose a row with the mouse or the keyboard.
    void userSelected();
    // The pointer moved over a row.
    void hovered(int row);
    // Any mouse button went down on the list.
    void mouseWentDown();
    // The left button was double-clicked anywhere on the list.
    void doubleClickedAnywhere();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class OwnerDrawnRowDelegate;

    RowLayout layout_;
    DrawItem draw_;
    bool pressedOnRow_ = false;
};

} // namespace tarvonel::widgets
