#pragma once

#include <QString>
#include <QVariant>

namespace tarvonel {

// One program the monitor watches. `mode` is kept as stored: "0" start it when absent,
// "1" end it when present, anything else (a hand-edited file) does neither.
struct MonitorEntry {
    QString path;
    QString label;
    QString mode;
    QVariant icon; // the file's small icon (a QIcon, set by the window layer), empty for none
};

inline constexpr const char* monitorModeOpen = "0";
inline constexpr const char* monitorModeClose = "1";

} // namespace tarvonel
