#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lists/MonitorEntry.h"
#include "lists/PassRows.h"
#include "lists/RowList.h"
#include "monitor/ProgramName.h"
#include "platform/Os.h"
#include "processes/ProcessRows.h"
#include "processes/ProcessSnapshot.h"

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
// rows from the bottom of the list up. Where the row's path is a link, `linkTarget` is the file it
// leads to, and a process running that file matches too.
std::vector<int> rowsToEnd(QStringView name, const std::vector<ListRow>& processRows, const QString& linkTarget = {});

// The window's side of the pass: the process list, the system, the opener, the log and the timer.
class PassHost {
public:
    using WalkDone = std::function<void(SnapshotPtr, std::exception_ptr)>;

    virtual ~PassHost() = default;
    // A fresh walk of all processes, or the error it raised; `done` may come later, from the
    // event loop, or at once.
    virtual void walkProcesses(WalkDone done) = 0;
    // The process list's rows as it shows them now, top to bottom.
    virtual std::vector<ListRow> processListRows() = 0;
    // Ends the process a row of the process list shows, if it still is that process.
    virtual platform::EndProcessResult endProcess(std::uint32_t processId, const QString& pathColumn,
                                                  std::uint64_t startTime) = 0;
    // Shows the walk as a rebuild of the process list (with its own log line) and reloads its
    // module list.
    virtual void rebuildProcessList(const SnapshotPtr& walk) = 0;
    // The file a row's path leads to when that path is a symbolic link (with every link on the
    // way resolved, as a process's executable is reported); empty for anything else.
    virtual QString linkTarget(const QString& path) = 0;
    // Opens the program; the result follows the shell's convention, above 32 is success.
    virtual int start(const QString& path) = 0;
    virtual void log(const QString& message) = 0;
    // The first rebuild is done: the pass's timer goes off.
    virtual void passBegins() = 0;
    // Runs `next` once the window has had its turn (from the event loop), so a long pass never
    // holds up painting and input.
    virtual void later(std::function<void()> next) = 0;
    // The pass is over, also when an error ended it early: the log page is reloaded, the timer on again.
    virtual void passEnds() = 0;
};

// One monitor pass over the rows there are after its first rebuild, row by row in order; rows
// removed meanwhile are not visited, rows added are left to the next pass. Each row's
// running test sees the processes as they are: a walk serves the rows after it until the pass
// itself starts or ends a program, and then the next row walks afresh. Walks may come from the
// event loop; the pass goes on where it stopped when one comes.
//
// An error escaping a row's unguarded steps (the log, the rebuild, a walk, a row gone meanwhile)
// ends the pass there; an error in the first rebuild ends it before it has begun, timer untouched.
class MonitorPass {
public:
    MonitorPass(const RowList<MonitorEntry>& rows, PassHost& host) : rows_(rows), host_(host) {}

    // Begins a pass; nothing while one is under way.
    void begin();
    bool isRunning() const { return stage_ != Stage::Idle; }
    // Drops the pass under way without a further step: the window is closing.
    void abandon();

private:
    enum class Stage { Idle, FirstRebuild, RunningTest, RebuildAfterRow };

    void advance();
    void step();
    // True once a walk has come; else asks for one and the pass waits.
    bool walkHasCome();
    // The pass waits for one turn of the event loop.
    void giveTheWindowItsTurn();
    void takeWalk();
    void testRow();
    void finish();
    // Each refused attempt is logged and the next row up is tried; true when one was ended.
    bool endOneProcess(const QString& path, QStringView name, const QString& linkTarget);
    void startProgram(const QString& path);

    // Rows tested in one go before the window gets its turn: a few milliseconds at most.
    static constexpr int rowsBetweenTurns = 20;

    const RowList<MonitorEntry>& rows_;
    PassHost& host_;
    Stage stage_ = Stage::Idle;
    std::unique_ptr<PassRows> passRows_; // from the first rebuild on
    int rowsSinceTurn_ = 0;
    SnapshotPtr walk_;
    std::optional<ProcessNames> names_; // of walk_
    // Nothing was started or ended by the pass since walk_ was taken.
    bool walkIsCurrent_ = false;
    bool waiting_ = false;
    bool advancing_ = false;
    std::uint64_t generation_ = 0; // answers to an abandoned pass's walks are dropped
    std::optional<std::pair<SnapshotPtr, std::exception_ptr>> arrived_;
};

} // namespace tarvonel::monitor
