#include "monitor/MonitorWatch.h"

#include <QTimer>

#include "lists/MonitorList.h"
#include "monitor/MonitorPass.h"
#include "monitor/PagePassHost.h"
#include "text/IntervalText.h"
#include "widgets/ErrorGuard.h"
#include "widgets/PageContext.h"

namespace tarvonel {

MonitorWatch::MonitorWatch(const MonitorList& list, PageContext& context, ProcessListAccess processes, QObject* parent)
    : QObject(parent), context_(context),
      passHost_(std::make_unique<PagePassHost>(*this, context, std::move(processes))),
      pass_(std::make_unique<monitor::MonitorPass>(list, *passHost_)) {
    setObjectName("MonitorWatch");
    AppRunTimer = new QTimer(this);
    AppRunTimer->setObjectName("AppRunTimer");
    AppRunTimer->setInterval(10000);
    widgets::connectGuarded(AppRunTimer, &QTimer::timeout, this, [this] { AppRunTimerTimer(); });
}

MonitorWatch::~MonitorWatch() = default;

void MonitorWatch::applyStoredTimer(bool on, const QString& intervalText) {
    // The interval edit corrects what it is given before the timer takes it.
    AppRunTimer->setInterval(text::intervalMilliseconds(text::correctedInterval(intervalText)));
    if (on)
        AppRunTimer->start();
    else
        AppRunTimer->stop();
}

bool MonitorWatch::passRunning() const { return pass_->isRunning(); }

void MonitorWatch::AppRunTimerTimer() {
    // A tick that comes while the window closes (a box of the close still open) has nothing to watch.
    if (context_.isClosing && context_.isClosing())
        return;
    // A tick while the pass still waits for its first walk: the pass never overlaps itself.
    pass_->begin();
}

} // namespace tarvonel
