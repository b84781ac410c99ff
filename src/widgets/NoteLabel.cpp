#include "widgets/NoteLabel.h"

#include <QEvent>
#include <QMetaObject>
#include <QImage>

#include <algorithm>
#include <map>

#include "widgets/Contrast.h"

namespace tarvonel::widgets {

NoteLabel::NoteLabel(const QString& text, const QColor& meaning, QWidget* parent)
    : QLabel(text, parent), meaning_(meaning) {
    applyColour();
}

void NoteLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A label with a palette of its own hears of the application's new palette only as such.
    const QEvent::Type type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange || type == QEvent::StyleChange) &&
        !applying_)
        applyColourSoon();
}

void NoteLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    applyColourSoon();
}

// Once the event loop is free: a new palette reaches the widgets one by one, and the parent must
// have its own before what it paints behind the label can be read.
void NoteLabel::applyColourSoon() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            applyColour();
        },
        Qt::QueuedConnection);
}

void NoteLabel::paintEvent(QPaintEvent* event) {
    if (!readingBehind_)
        QLabel::paintEvent(event);
}

QColor NoteLabel::colourBehind() {
    const QColor window = palette().color(QPalette::Window);
    QWidget* top = this->window();
    if (!isVisible() || width() <= 0 || height() <= 0)
        return window;
    // What the window paints here with every widget but this one: the pane of a page, a group's
    // panel, whichever is drawn by an ancestor.
    QImage behind(size(), QImage::Format_RGB32);
    behind.fill(window);
    readingBehind_ = true;
    top->render(&behind, QPoint(), QRegion(QRect(mapTo(top, QPoint(0, 0)), size())),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    readingBehind_ = false;
    std::map<QRgb, int> counts;
    for (int y = 0; y < behind.height(); ++y)
        for (int x = 0; x < behind.width(); ++x)
            ++counts[behind.pixel(x, y)];
    const auto commonest =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(commonest->first);
}

void NoteLabel::applyColour() {
    applying_ = true;
    const QColor window = palette().color(QPalette::Window);
    const QColor behind = colourBehind();
    // Readable on the one, then moved on until it is readable on the other too (both lie on the
    // same side of the middle grey, so a move for the one never undoes the other).
    // A little above the 4.5:1 asked for, which the colour's eight-bit channels would round away.
    constexpr double wanted = 4.6;
    const QColor colour = readableOn(readableOn(meaning_, window, wanted), behind, wanted);
    // Only the text's colour is ours: the background goes on following the parent's palette.
    QPalette own;
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
    applying_ = false;
}

} // namespace tarvonel::widgets
