#pragma once

#include <QString>

#include "platform/Os.h"
#include "platform/PathName.h"

namespace tarvonel {

// One row of the process or module list: the name, ID and path columns.
struct ListRow {
    QString name;
    QString id;
    QString path;
    std::uint64_t startTime = 0; // a process row's start time as the walk saw it; not shown
};

ListRow processRow(const platform::ProcessEntry& entry);
ListRow moduleRow(const platform::ModuleEntry& entry);

// A file may be deleted for a row only when its path column holds an absolute path: a bare name
// says nothing about where the file is.
bool isDeletablePath(const QString& pathColumn);

} // namespace tarvonel
