#include "platform/linux/LinuxOs.h"

namespace tarvonel::platform {

std::optional<QDateTime> LinuxOs::modificationTime(const QString&) const { return std::nullopt; }

void LinuxOs::copyFileReplacing(const QString&, const QString& target) {
    throw OsError("copy not available: " + target.toStdString(), 38);
}

} // namespace tarvonel::platform
