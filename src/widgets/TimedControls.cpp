/*
 * Builds the row of controls that switches a timer on and sets its seconds, and carries the state
 * of that row over to the timer. The controls hold the state: each call reads the box and the text
 * anew, so it can be repeated after every change.
 */
#include "widgets/TimedControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "text/IntervalText.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

namespace tarvonel::widgets {

TimedControls makeTimedControls(QWidget* parent, TimedControlNames names, const QString& caption, const QString& hint) {
    TimedControls made;
    made.box = makeCheckBox(parent, names.box, caption, hint);
    made.interval = new SpinEdit(1, 10000, 10, parent);
    made.interval->setObjectName(QString::fromLatin1(names.interval));
    setHint(made.interval, QStringLiteral("1-10000秒"));
    installAppEditKeyPress(made.interval);
    made.interval->setFixedWidth(64);
    made.interval->setEnabled(false);
    made.unit = makeLabel(parent, names.unit, QStringLiteral("秒"));
    made.unit->setEnabled(false);
    return made;
}

void showTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit) {
    interval->setEnabled(box->isChecked());
    unit->setEnabled(box->isChecked());
}

void applyTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit, QTimer* timer) {
    const bool on = box->isChecked();
    showTimedControls(box, interval, unit);
    const int milliseconds = text::intervalMilliseconds(interval->text());
    // Setting the interval of a running QTimer begins its count again, so an equal value is not
    // set. Going from 10 to 20 seconds restarts the wait, while checking the box again does not.
    if (timer->interval() != milliseconds) {
        timer->setInterval(milliseconds);
        if (timer->isActive())
            timer->start();
    }
    if (!on)
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

bool correctIntervalText(SpinEdit* interval) {
    const QString corrected = text::correctedInterval(interval->text());
    if (corrected == interval->text())
        return false;
    // Text that already equals its correction never gets here, so it sets off no further change.
    interval->setText(corrected);
    return true;
}

} // namespace tarvonel::widgets
