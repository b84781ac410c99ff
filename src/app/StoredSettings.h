#pragma once

#include <QString>

#include <vector>

#include "lists/MonitorEntry.h"
#include "lists/UpdateEntry.h"

namespace tarvonel {

// Everything PROC.INI keeps, as the window holds it between start and close. Defaults are those
// of a file that lacks the key.
struct StoredSettings {
    bool processTimer = false;           // Process/SetTime
    QString processInterval = "10";      // Process/Time
    bool monitorTimer = false;           // Control/SetTime
    QString monitorInterval = "10";      // Control/Time
    bool startWithSystem = false;        // Control/Start
    bool remindBeforeOverwrite = false;  // Program/Remind
    bool runAfterCopy = false;           // Program/Run
    bool updateTimer = false;            // Program/SetTime
    QString updateInterval = "10";       // Program/Time
    QString passwordDigest;              // Safe/Password
    bool lock = false;                   // Safe/Set
    bool stayAtTop = false;              // StayAtTop/Top
    bool cleanLogOnExit = false;         // Logo/Clean
    std::vector<MonitorEntry> monitor;   // Control/AppNum, App i, Text i, Option i
    std::vector<UpdateEntry> updates;    // Program/AppNum, AppS i, AppD i, Text i
};

} // namespace tarvonel
