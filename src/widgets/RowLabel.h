#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRect;

namespace tarvonel::widgets {

// The label of an owner-drawn list row that is lower than the list's font (rows of 16 pixels in a
// font of 19): drawn in that font made just small enough that a line, from the top of its tallest
// character to the bottom of its lowest descender, fits the row, and never beyond the row, so
// neither the next row nor the row's own edge cuts it.
struct RowLabelFit {
    QFont font;
    int baseline = 0; // from the row's top
};

RowLabelFit fitRowLabel(const QFont& listFont, int rowHeight);

// Draws `text` from `left` in the current pen, inside `row`.
void drawRowLabel(QPainter& painter, const QRect& row, int left, const QFont& listFont, const QString& text);

// Characters that reach highest and lowest in the labels these lists show: Chinese, Latin letters
// with descenders, and the marks of paths. Brackets reach lower still; fitting them too would
// cost the labels two pixels of height, so only their tails may be cut.
QString rowLabelProbeText();

} // namespace tarvonel::widgets
