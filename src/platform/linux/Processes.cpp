#include "platform/linux/LinuxOs.h"

namespace tarvonel::platform {

std::vector<ProcessEntry> LinuxOs::walkProcesses() { return {}; }

std::vector<ModuleEntry> LinuxOs::walkModules(std::uint32_t) { return {}; }

EndProcessResult LinuxOs::endProcess(std::uint32_t, const QString&) { return EndProcessResult::Refused; }

} // namespace tarvonel::platform
