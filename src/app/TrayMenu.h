#pragma once

#include <QMenu>
#include <QPixmap>

class QAction;

namespace tarvonel {

// The tray icon's menu: a narrow banner column on the left, then the commands from the bold
// default item "进程(&P)" on, with two drawn separators. Where the desktop shows the menu itself,
// it gets the same items in the same order, without the drawing.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* parent = nullptr);

    QAction* N10 = nullptr; // the banner
    QAction* N5 = nullptr;
    QAction* C1 = nullptr;
    QAction* N4 = nullptr;
    QAction* N8 = nullptr;
    QAction* S1 = nullptr;
    QAction* N6 = nullptr; // drawn separator
    QAction* A2 = nullptr;
    QAction* N7 = nullptr; // drawn separator
    QAction* X1 = nullptr;

    // Item heights that put the drawn separators where they are drawn.
    static constexpr int topMargin = 2;
    static constexpr int itemHeight = 19;
    static constexpr int separatorHeight = 16;
    static constexpr int bannerWidth = 28;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void N10DrawItem(QPainter& painter);
    void N6DrawItem(QPainter& painter);
    void N7DrawItem(QPainter& painter);
};

} // namespace tarvonel
