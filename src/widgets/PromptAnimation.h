#pragma once

#include <QPixmap>

namespace tarvonel::widgets {

// The nine 32 x 32 frames of the password prompt's animation: a padlock with a light that runs
// round it. Frames are our own drawings, built once.
inline constexpr int promptAnimationFrameCount = 9;
QPixmap promptAnimationFrame(int index);

} // namespace tarvonel::widgets
