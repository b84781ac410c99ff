#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Os.h"

namespace tarvonel {

// One walk of all processes, as the system listed them at one moment. Shared, never changed:
// the process list shows one, and the monitor pass tests its rows against one.
struct ProcessSnapshot {
    // Grows with every walk, so "the same walk" is one comparison; 0 for a list made by hand.
    std::uint64_t serial = 0;
    std::vector<platform::ProcessEntry> processes;
};

using SnapshotPtr = std::shared_ptr<const ProcessSnapshot>;

} // namespace tarvonel
