#pragma once

#include <QString>
#include <QVariant>

namespace tarvonel {

// One source file and where it is copied when it is newer: an existing file, or a folder
// until the first copy into it.
struct UpdateEntry {
    QString source;
    QString destination;
    QString label;
    QVariant icon; // the source's small icon (a QIcon, set by the window layer), empty for none
};

} // namespace tarvonel
