#pragma once

#include <QString>

namespace tarvonel {

// The program-wide flags the main window owns from start to close.
struct ProgramState {
    bool LockFlag = false;      // restoring the window requires the password
    bool UnlockedFlag = true;   // the window may be restored now without asking
    bool StayAtTopFlag = false; // keep the window above all others
    bool StartFlag = false;     // start with the system
    bool CleanFlag = false;     // empty the log at close
    QString PasswordDigest;     // the stored form of the access password
    bool TrayMenuOpensOnRightClick = false; // always equals UnlockedFlag once set
};

} // namespace tarvonel
