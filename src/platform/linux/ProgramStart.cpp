#include "platform/linux/LinuxOs.h"

namespace tarvonel::platform {

bool LinuxOs::isExecutableFile(const QString&) const { return false; }

Os::StartResult LinuxOs::startDetached(const QString&, const QStringList&, const QString&) {
    return StartResult::Failed;
}

} // namespace tarvonel::platform
