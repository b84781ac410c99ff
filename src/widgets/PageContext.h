#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace tarvonel {

class EventLog;

namespace platform {
class Os;
}

// What a page needs of the window that owns it.
struct PageContext {
    platform::Os& os;
    EventLog& log;
    QWidget* owner;                              // the main window: owner of boxes
    std::function<QFileDialog*()> openDialog;    // the one open dialog the monitor and program pages share, made on first use
    std::function<void()> reloadLogPage;         // the log page's reload
    std::function<QIcon(const QString&)> iconOf; // GetIco
    std::function<bool()> isClosing;             // true once the window's close has begun
};

} // namespace tarvonel
