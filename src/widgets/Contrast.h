#pragma once

#include <QColor>

namespace tarvonel::widgets {

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them:
// 1:1 for the same colour, 21:1 for black on white; text wants at least 4.5:1.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& first, const QColor& second);

// `wanted` where it already has `minimum` against `background`; else the same hue, darker on a
// light background or lighter on a dark one, just far enough to reach it.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum = 4.5);

} // namespace tarvonel::widgets
