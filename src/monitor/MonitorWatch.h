#pragma once

#include <QObject>

#include <memory>

#include "processes/ProcessListAccess.h"

class QTimer;

namespace tarvonel {

class MonitorList;
class PagePassHost;
struct PageContext;

namespace monitor {
class MonitorPass;
}

// The monitor's timer and its pass, owned by the window apart from the monitor page: a program
// left on guard in the tray watches its programs without making the page, which would lay out
// text. The page, once made, shows and sets this timer.
class MonitorWatch : public QObject {
    Q_OBJECT
public:
    MonitorWatch(const MonitorList& list, PageContext& context, ProcessListAccess processes, QObject* parent = nullptr);
    ~MonitorWatch() override;

    QTimer* AppRunTimer = nullptr;

    // Switches the timer on or off at the interval the settings give, as the page's controls would.
    void applyStoredTimer(bool on, const QString& intervalText);
    // Begins a monitor pass; it goes on from the event loop as its walks come.
    void AppRunTimerTimer();
    // True from a pass's start until its end.
    bool passRunning() const;

signals:
    // A pass has ended, also early by an error; its timer is on again.
    void passFinished();

private:
    PageContext& context_;
    std::unique_ptr<PagePassHost> passHost_;
    std::unique_ptr<monitor::MonitorPass> pass_;

    friend class PagePassHost;
};

} // namespace tarvonel
