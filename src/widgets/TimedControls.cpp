#include "widgets/TimedControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "text/IntervalText.h"
#include "widgets/SpinEdit.h"

namespace tarvonel::widgets {

void applyTimedControls(QCheckBox* box, SpinEdit* interval, QLabel* unit, QTimer* timer) {
    const bool on = box->isChecked();
    interval->setEnabled(on);
    unit->setEnabled(on);
    const int milliseconds = text::intervalMilliseconds(interval->text());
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
    interval->setText(corrected);
    return true;
}

} // namespace tarvonel::widgets
