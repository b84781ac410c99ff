/*
 * Turns a drawing function into a QIcon engine that keeps one square pixmap for each side length
 * asked for. paint asks pixmap for device pixels, and pixmap calls the function only when that
 * side is not in the hash yet. Disabled and selected looks are made from the kept pixmap on
 * request and are not stored.
 */
#include "widgets/DrawnIconEngine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace tarvonel::widgets {

void DrawnIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    // On a screen with ratio 1.5 a 16-unit icon is drawn at 24 pixels, not enlarged from 16.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, drawn);
}

QPixmap DrawnIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) {
    const int side = std::min(size.width(), size.height());
    if (side <= 0)
        return {};
    auto found = drawn_.constFind(side);
    if (found == drawn_.cend())
        found = drawn_.insert(side, render_(side));
    if (mode == QIcon::Normal || mode == QIcon::Active || !qApp)
        return *found;
    // Greyed as the style greys any other icon of the window.
    QStyleOption option;
    // The style takes its greying colours from this palette.
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, *found, &option);
}

QSize DrawnIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const int side = std::min(size.width(), size.height());
    return {side, side};
}

QList<QSize> DrawnIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
}

} // namespace tarvonel::widgets
