#pragma once

class QCheckBox;
class QLabel;
class QTimer;

namespace tarvonel::widgets {

class SpinEdit;

// A check box, an interval spin edit and its "秒" label that drive one timer. The edit and label
// are enabled exactly when the box is checked, and so is the timer. A changed interval, or a
// timer just switched on, starts the count afresh; an unchanged one leaves a running count alone.
void applyTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit, QTimer* timer);

// Replaces an unacceptable interval text by its correction. True when it changed the text (the
// edit's change handler then runs again for the new text).
bool correctIntervalText(SpinEdit* interval);

} // namespace tarvonel::widgets
