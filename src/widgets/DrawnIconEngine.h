#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>

#include <functional>

namespace tarvonel::widgets {

// An icon drawn by code, at the size it is shown and only once it is shown: the program starts
// hidden in the tray with every button, tab and menu item holding an icon nobody sees yet.
class DrawnIconEngine : public QIconEngine {
public:
    using Render = std::function<QPixmap(int pixels)>;

    explicit DrawnIconEngine(Render render) : render_(std::move(render)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new DrawnIconEngine(render_); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

private:
    Render render_;
    QHash<int, QPixmap> drawn_; // by side, normal mode
};

} // namespace tarvonel::widgets
