#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "monitor/MonitorEntry.h"
#include "monitor/RowList.h"
#include "platform/Os.h"
#include "processes/ProcessRows.h"

namespace tarvonel::monitor {

// What the pass does for one row, once it knows whether the row's program runs.
enum class RowStep {
    Nothing,
    EndOne, // end one process of that name
    Start,  // start the program
};

struct RowPlan {
    bool rebuildProcessList = false; // every running row rebuilds the process list afterwards
    RowStep step = RowStep::Nothing;
};

// Mode "1" ends a running program, mode "0" starts an absent one; any other mode does neither.
RowPlan planRow(bool running, const QString& mode);

// The rows of the process list to try, in order, to end one process named `name`: the matching
// rows from the bottom of the list up.
std::vector<int> rowsToEnd(QStringView name, const std::vector<ListRow>& processRows);

// The window's side of the pass: the process list, the system, the opener and the log.
class PassHost {
public:
    virtual ~PassHost() = default;
    // A fresh walk of all processes, for one row's running test.
    virtual std::vector<platform::ProcessEntry> walkProcesses() = 0;
    // The process list's rows as it shows them now, top to bottom.
    virtual std::vector<ListRow> processListRows() = 0;
    // `startTime` is the row's, as the walk reported it.
    virtual platform::EndProcessResult endProcess(std::uint32_t processId, const QString& pathColumn,
                                                  std::uint64_t startTime) = 0;
    // Rebuilds the process list (with its own log line) and reloads its module list.
    virtual void rebuildProcessList() = 0;
    // Opens the program; the result follows the shell's convention, above 32 is success.
    virtual int start(const QString& path) = 0;
    virtual void log(const QString& message) = 0;
};

// One monitor pass over the rows counted at its start. An error escaping a row's unguarded steps
// (the log, the rebuild, a row gone meanwhile) ends the pass there and reaches the caller.
void runMonitorPass(const RowList<MonitorEntry>& rows, PassHost& host);

} // namespace tarvonel::monitor
