#include "processes/ProcessRows.h"

#include <QDir>

#include "processes/ProcessId.h"

namespace tarvonel {

QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

ListRow processRow(const platform::ProcessEntry& entry) {
    return {fileNamePart(entry.exeFile), formatProcessId(entry.processId), entry.exeFile};
}

ListRow moduleRow(const platform::ModuleEntry& entry) {
    return {entry.module, formatProcessId(entry.moduleId), entry.exePath};
}

bool isDeletablePath(const QString& pathColumn) { return QDir::isAbsolutePath(pathColumn); }

} // namespace tarvonel
