#include "monitor/MonitorPass.h"

#include <QCoreApplication>

#include "eventlog/LogMessages.h"
#include "platform/ExecuteFile.h"
#include "processes/ProcessId.h"

namespace tarvonel::monitor {

RowPlan planRow(bool running, const QString& mode) {
    if (running)
        return {true, mode == QLatin1String(monitorModeClose) ? RowStep::EndOne : RowStep::Nothing};
    return {false, mode == QLatin1String(monitorModeOpen) ? RowStep::Start : RowStep::Nothing};
}

std::vector<int> rowsToEnd(QStringView name, const std::vector<ListRow>& processRows, const QString& linkTarget) {
    std::vector<int> rows;
    for (int row = static_cast<int>(processRows.size()) - 1; row >= 0; --row) {
        const ListRow& process = processRows[static_cast<size_t>(row)];
        if (sameProgramName(process.name, name) || (!linkTarget.isEmpty() && process.path == linkTarget))
            rows.push_back(row);
    }
    return rows;
}

void MonitorPass::begin() {
    if (isRunning())
        return;
    ++generation_;
    stage_ = Stage::FirstRebuild;
    passRows_.reset();
    walk_.reset();
    names_.reset();
    walkIsCurrent_ = false;
    waiting_ = false;
    arrived_.reset();
    advance();
}

void MonitorPass::abandon() {
    ++generation_;
    stage_ = Stage::Idle;
    passRows_.reset();
    waiting_ = false;
    arrived_.reset();
}

void MonitorPass::advance() {
    // A walk that answers at once lands here while the loop below still runs: it goes on from there.
    if (advancing_)
        return;
    advancing_ = true;
    try {
        while (stage_ != Stage::Idle && !waiting_)
            step();
    } catch (...) {
        // Discarded, as the application's guard does with any error that escapes a handler.
        const bool begun = stage_ != Stage::FirstRebuild;
        stage_ = Stage::Idle;
        passRows_.reset();
        waiting_ = false;
        arrived_.reset();
        if (begun) {
            try {
                host_.passEnds();
            } catch (...) {
            }
        }
    }
    advancing_ = false;
}

bool MonitorPass::walkHasCome() {
    if (arrived_)
        return true;
    waiting_ = true;
    const std::uint64_t generation = generation_;
    host_.walkProcesses([this, generation](SnapshotPtr walk, std::exception_ptr error) {
        if (generation != generation_ || !waiting_)
            return;
        arrived_.emplace(std::move(walk), error);
        waiting_ = false;
        advance();
    });
    return false;
}

void MonitorPass::giveTheWindowItsTurn() {
    rowsSinceTurn_ = 0;
    waiting_ = true;
    const std::uint64_t generation = generation_;
    host_.later([this, generation] {
        if (generation != generation_ || !waiting_)
            return;
        waiting_ = false;
        advance();
    });
}

void MonitorPass::takeWalk() {
    // The window had its turn while the walk ran.
    rowsSinceTurn_ = 0;
    auto [walk, error] = std::move(*arrived_);
    arrived_.reset();
    if (error)
        std::rethrow_exception(error);
    walk_ = std::move(walk);
    names_.emplace(walk_->processes);
    walkIsCurrent_ = true;
}

void MonitorPass::step() {
    switch (stage_) {
    case Stage::Idle: return;
    case Stage::FirstRebuild:
        if (!walkHasCome())
            return;
        takeWalk();
        host_.rebuildProcessList(walk_);
        host_.passBegins();
        passRows_ = std::make_unique<PassRows>(rows_);
        rowsSinceTurn_ = 0;
        stage_ = Stage::RunningTest;
        return;
    case Stage::RunningTest:
        if (passRows_->atEnd()) {
            finish();
            return;
        }
        if (!walkIsCurrent_) {
            if (!walkHasCome())
                return;
            takeWalk();
        } else if (rowsSinceTurn_ >= rowsBetweenTurns) {
            giveTheWindowItsTurn();
            return;
        }
        ++rowsSinceTurn_;
        testRow();
        return;
    case Stage::RebuildAfterRow:
        if (!walkHasCome())
            return;
        takeWalk();
        host_.rebuildProcessList(walk_);
        stage_ = Stage::RunningTest;
        return;
    }
}

void MonitorPass::testRow() {
    // Copied: the row may not outlive what the steps below run.
    const MonitorEntry entry = rows_.at(passRows_->takeNext());
    const QString name = programNameOf(entry.path);
    // A link runs under the name of the file it leads to (python3 runs as python3.11).
    const QString linkTarget = host_.linkTarget(entry.path);
    const bool running = names_->contains(name) || (!linkTarget.isEmpty() && names_->runs(linkTarget));
    const RowPlan plan = planRow(running, entry.mode);
    if (plan.step == RowStep::EndOne) {
        try {
            if (endOneProcess(entry.path, name, linkTarget))
                walkIsCurrent_ = false;
        } catch (...) {
            // The ending step is guarded: its error ends it without a line. It may have ended one.
            walkIsCurrent_ = false;
        }
    }
    if (plan.rebuildProcessList) {
        if (!walkIsCurrent_) {
            // The rebuild shows the processes as they are after the end.
            stage_ = Stage::RebuildAfterRow;
            return;
        }
        host_.rebuildProcessList(walk_);
    }
    if (plan.step == RowStep::Start) {
        walkIsCurrent_ = false;
        startProgram(entry.path);
    }
}

void MonitorPass::finish() {
    stage_ = Stage::Idle;
    passRows_.reset();
    host_.passEnds();
}

bool MonitorPass::endOneProcess(const QString& path, QStringView name, const QString& linkTarget) {
    const std::vector<ListRow> processRows = host_.processListRows();
    for (int row : rowsToEnd(name, processRows, linkTarget)) {
        const ListRow& process = processRows[static_cast<size_t>(row)];
        const std::optional<std::uint32_t> processId = parseProcessId(process.id);
        if (!processId)
            return false; // a row that is no process: the step ends, without a line
        // A row that names this program itself would end it at every start, for good: it fails.
        if (*processId == QCoreApplication::applicationPid()) {
            host_.log(logText::closeFailed(path));
            continue;
        }
        const platform::EndProcessResult result = host_.endProcess(*processId, process.path, process.startTime);
        // Already on its way out from an earlier pass: it counts as ended, and the next one is tried.
        if (result == platform::EndProcessResult::AlreadyEnding)
            continue;
        if (result == platform::EndProcessResult::Ending) {
            // Ended whether or not its line can be written.
            walkIsCurrent_ = false;
            host_.log(logText::closed(path));
            return true;
        }
        host_.log(logText::closeFailed(path));
    }
    return false;
}

void MonitorPass::startProgram(const QString& path) {
    bool started = false;
    try {
        if (executeSucceeded(host_.start(path))) {
            host_.log(logText::ran(path));
            started = true;
        }
    } catch (...) {
        // Counts as a failed start; the failure line below is not guarded.
    }
    if (!started)
        host_.log(logText::runFailed(path));
}

} // namespace tarvonel::monitor
