#pragma once

#include "monitor/MonitorPass.h"

namespace tarvonel {

class MonitorPage;
class ProcessPage;
struct PageContext;

// The monitor pass's view of the window: the process page's list and commands, the walks in the
// background, the system, the opener, the log and the monitor page's timer.
class PagePassHost final : public monitor::PassHost {
public:
    PagePassHost(MonitorPage& page, PageContext& context, ProcessPage& processes)
        : page_(page), context_(context), processes_(processes) {}

    void walkProcesses(WalkDone done) override;
    std::vector<ListRow> processListRows() override;
    platform::EndProcessResult endProcess(std::uint32_t processId, const QString& pathColumn,
                                          std::uint64_t startTime) override;
    void rebuildProcessList(const SnapshotPtr& walk) override;
    QString linkTarget(const QString& path) override;
    int start(const QString& path) override;
    void log(const QString& message) override;
    void passBegins() override;
    void passEnds() override;

private:
    MonitorPage& page_;
    PageContext& context_;
    ProcessPage& processes_;
};

} // namespace tarvonel
