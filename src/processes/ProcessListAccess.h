#pragma once

#include <functional>

#include "processes/ProcessSnapshot.h"

namespace tarvonel {

class ProcessListModel;
class ProcessWalker;

// What another page may use of the window's process list: the model to read, the walker to walk
// with, and the process page's rebuild (the walk shown, its line logged, the module list following
// the selection). The monitor pass works through this and never sees the process page itself.
struct ProcessListAccess {
    ProcessListModel& model;
    ProcessWalker& walker;
    std::function<void(const ProcessSnapshot&)> rebuild;
};

} // namespace tarvonel
