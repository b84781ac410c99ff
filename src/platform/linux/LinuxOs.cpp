/*
 * Hands out one shared LinuxOs, built at the first call.
 */
#include "platform/linux/LinuxOs.h"

namespace tarvonel::platform {

Os& systemOs() {
    static LinuxOs os;
    return os;
}

} // namespace tarvonel::platform
