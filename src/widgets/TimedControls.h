#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QTimer;
class QWidget;

namespace tarvonel::widgets {

class SpinEdit;

// The timed part of a page, made alike on every page: a check box, an edit of 1 to 10000 seconds
// (10 at first) and its "秒" label, both off until the box is checked.
struct TimedControls {
    QCheckBox* box = nullptr;
    SpinEdit* interval = nullptr;
    QLabel* unit = nullptr;
};
struct TimedControlNames {
    const char* box;
    const char* interval;
    const char* unit;
};
TimedControls makeTimedControls(QWidget* parent, TimedControlNames names, const QString& caption, const QString& hint);

// A check box, an interval spin edit and its "秒" label that drive one timer. The edit and label
// are enabled exactly when the box is checked, and so is the timer. A changed interval, or a
// timer just switched on, starts the count afresh; an unchanged one leaves a running count alone.
void applyTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit, QTimer* timer);
// The enabling alone, for controls set to what their timer already does.
void showTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit);

// Replaces an unacceptable interval text by its correction. True when it changed the text (the
// edit's change handler then runs again for the new text).
bool correctIntervalText(SpinEdit* interval);

} // namespace tarvonel::widgets
