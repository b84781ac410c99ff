/*
 * Draws the frames of a small animation, a padlock inside a ring of lights, and hands them out by
 * index. All frames are drawn together on the first call and kept, so later calls only copy a
 * pixmap. That first call needs a running GUI application, as QPixmap does.
 */
#include "widgets/PromptAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace tarvonel::widgets {

namespace {

QPixmap drawFrame(int index) {
    QPixmap frame(32, 32);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);

    // The ring of lights; the lit one moves a ninth of a turn each frame.
    for (int light = 0; light < promptAnimationFrameCount; ++light) {
        // Angle 0 points right, so the 90 degrees taken off put light 0 at the top.
        const qreal angle = 360.0 * light / promptAnimationFrameCount - 90.0;
        // Frames since this light was lit; adding the count avoids a negative remainder. With nine
        // lights, light 8 in frame 0 gives (0 - 8 + 9) % 9 = 1, the brightest of the trail.
        const int age = (index - light + promptAnimationFrameCount) % promptAnimationFrameCount;
        QColor color(0x2F, 0x80, 0xED, age == 0 ? 255 : age == 1 ? 150 : age == 2 ? 80 : 35);
        painter.save();
        painter.translate(16, 16);
        painter.rotate(angle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(13.0, 0.0), 2.2, 2.2);
        painter.restore();
    }

    // The padlock.
    painter.setPen(QPen(QColor(0x55, 0x5B, 0x66), 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(12.0, 15.0);
    shackle.lineTo(12.0, 12.0);
    // Starts at the left end and sweeps clockwise over the top to (20, 12).
    shackle.arcTo(QRectF(12.0, 8.0, 8.0, 8.0), 180.0, -180.0);
    shackle.lineTo(20.0, 15.0);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF2, 0xB0, 0x1E));
    painter.drawRoundedRect(QRectF(10.0, 15.0, 12.0, 9.0), 1.5, 1.5);
    painter.setBrush(QColor(0x6B, 0x4A, 0x00));
    painter.drawEllipse(QPointF(16.0, 19.0), 1.4, 1.4);
    return frame;
}

} // namespace

QPixmap promptAnimationFrame(int index) {
    static const std::array<QPixmap, promptAnimationFrameCount> frames = [] {
        std::array<QPixmap, promptAnimationFrameCount> drawn;
        for (int i = 0; i < promptAnimationFrameCount; ++i)
            drawn[static_cast<size_t>(i)] = drawFrame(i);
        return drawn;
    }();
    if (index < 0 || index >= promptAnimationFrameCount)
        return {};
    return frames[static_cast<size_t>(index)];
}

} // namespace tarvonel::widgets
