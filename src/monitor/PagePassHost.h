#pragma once

#include "monitor/MonitorPass.h"
#include "processes/ProcessListAccess.h"

namespace tarvonel {

class MonitorWatch;
struct PageContext;

// The monitor pass's view of the window: the process list, its rebuild, the walks in the
// background, the system, the opener, the log and the monitor's timer.
class PagePassHost final : public monitor::PassHost {
public:
    PagePassHost(MonitorWatch& watch, PageContext& context, ProcessListAccess processes)
        : watch_(watch), context_(context), processes_(std::move(processes)) {}

    void walkProcesses(WalkDone done) override;
    std::vector<ListRow> processListRows() override;
    platform::EndProcessResult endProcess(std::uint32_t processId, const QString& pathColumn,
                                          std::uint64_t startTime) override;
    void rebuildProcessList(const SnapshotPtr& walk) override;
    QString linkTarget(const QString& path) override;
    int start(const QString& path) override;
    void log(const QString& message) override;
    void passBegins() override;
    void later(std::function<void()> next) override;
    void passEnds() override;

private:
    MonitorWatch& watch_;
    PageContext& context_;
    ProcessListAccess processes_;
};

} // namespace tarvonel
