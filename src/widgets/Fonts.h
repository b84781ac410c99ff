#pragma once

#include <QFont>

namespace tarvonel::widgets {

// The window's font: 宋体 at 12 pixels, falling back to an installed CJK font.
QFont windowFont();
// The larger font of the two list boxes (19 pixels).
QFont listBoxFont();

} // namespace tarvonel::widgets
