#include "widgets/RowLabel.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRect>

#include <cmath>

namespace tarvonel::widgets {

namespace {

// The pixel rows that ink reaches, both included.
struct Extent {
    int top = 0;    // above the baseline: negative
    int bottom = 0; // below the baseline
    int height() const { return bottom - top + 1; }
};

Extent inkExtent(const QFont& font) {
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(rowLabelProbeText());
    return {static_cast<int>(std::floor(ink.top())), static_cast<int>(std::ceil(ink.bottom()))};
}

RowLabelFit computeFit(const QFont& listFont, int rowHeight) {
    QFont font = listFont;
    int pixels = listFont.pixelSize() > 0 ? listFont.pixelSize() : QFontInfo(listFont).pixelSize();
    Extent extent;
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        extent = inkExtent(font);
        if (extent.height() <= rowHeight)
            break;
    }
    // What is left over is shared above and below.
    const int spare = std::max(0, rowHeight - extent.height());
    return {font, -extent.top + spare / 2};
}

} // namespace

QString rowLabelProbeText() {
    return QStringLiteral("国體第gjpqy/_");
}

RowLabelFit fitRowLabel(const QFont& listFont, int rowHeight) {
    // Measured once per font and row height: rows are drawn often, fonts change rarely.
    static QHash<QString, RowLabelFit> fits;
    const QString key = listFont.key() + QLatin1Char('/') + QString::number(rowHeight);
    auto found = fits.constFind(key);
    if (found == fits.constEnd())
        found = fits.insert(key, computeFit(listFont, rowHeight));
    return *found;
}

void drawRowLabel(QPainter& painter, const QRect& row, int left, const QFont& listFont, const QString& text) {
    const RowLabelFit fit = fitRowLabel(listFont, row.height());
    painter.save();
    painter.setClipRect(row, Qt::IntersectClip);
    painter.setFont(fit.font);
    painter.drawText(QPoint(left, row.top() + fit.baseline), text);
    painter.restore();
}

} // namespace tarvonel::widgets
