/*
 * Measures how far two colours stand apart and, when a wanted colour is too close to its
 * background, walks its HSL lightness towards black or white until the ratio suffices. It is plain
 * arithmetic on QColor values and keeps no state.
 */
#include "widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace tarvonel::widgets {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum) {
    if (contrastRatio(wanted, background) >= minimum)
        return wanted;
    // Towards whichever end, black or white, stands further from the background.
    const bool darker = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const QColor hsl = wanted.toHsl();
    // A grey has no hue and reports -1, which fromHslF accepts, so a grey stays grey on the way.
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    const float start = hsl.lightnessF();
    constexpr int steps = 200;
    for (int step = 1; step <= steps; ++step) {
        const float lightness =
            darker ? start * (1.0f - float(step) / steps) : start + (1.0f - start) * float(step) / steps;
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (contrastRatio(candidate, background) >= minimum)
            return candidate;
    }
    // Reached when even the last step, lightness 0 or 1, misses `minimum`: the better end is
    // returned although its ratio falls short.
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace tarvonel::widgets
