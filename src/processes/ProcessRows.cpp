#include "processes/ProcessRows.h"

#include <QDir>

#include "processes/ProcessId.h"

namespace tarvonel {

ListRow processRow(const platform::ProcessEntry& entry) {
    // A bare name is the name as it stands, slashes and all ("kworker/0:1").
    const QString name = QDir::isAbsolutePath(entry.exeFile) ? fileNamePart(entry.exeFile) : entry.exeFile;
    return {name, formatProcessId(entry.processId), entry.exeFile, entry.startTime};
}

ListRow moduleRow(const platform::ModuleEntry& entry) {
    return {entry.module, formatProcessId(entry.moduleId), entry.exePath};
}

bool isDeletablePath(const QString& pathColumn) { return QDir::isAbsolutePath(pathColumn); }

} // namespace tarvonel
