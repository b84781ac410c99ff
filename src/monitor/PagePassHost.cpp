#include "monitor/PagePassHost.h"

#include <QFileInfo>
#include <QTimer>

#include "eventlog/EventLog.h"
#include "monitor/MonitorWatch.h"
#include "platform/ExecuteFile.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessWalker.h"
#include "widgets/ErrorGuard.h"
#include "widgets/PageContext.h"

namespace tarvonel {

void PagePassHost::walkProcesses(WalkDone done) {
    processes_.walker.walkInBackground(&watch_, [this, done = std::move(done)](SnapshotPtr walk,
                                                                                std::exception_ptr error) {
        // The window closed while the walk ran: nothing more of the pass may happen.
        if (context_.isClosing && context_.isClosing()) {
            watch_.pass_->abandon();
            return;
        }
        done(std::move(walk), error);
    });
}

std::vector<ListRow> PagePassHost::processListRows() { return processes_.model.columns(); }

platform::EndProcessResult PagePassHost::endProcess(std::uint32_t processId, const QString& pathColumn,
                                                    std::uint64_t startTime) {
    return context_.os.endProcess(processId, pathColumn, startTime);
}

void PagePassHost::rebuildProcessList(const SnapshotPtr& walk) {
    processes_.rebuild(*walk);
}

// A link whose target is missing also gives an empty result, because canonicalFilePath finds no
// file.
QString PagePassHost::linkTarget(const QString& path) {
    const QFileInfo file(path);
    return file.isSymLink() ? file.canonicalFilePath() : QString();
}

// No arguments and an empty folder: a program started directly runs in our own working folder.
int PagePassHost::start(const QString& path) { return ExecuteFile(context_.os, path, {}, {}); }

void PagePassHost::log(const QString& message) { context_.log.append(message); }

void PagePassHost::passBegins() { watch_.AppRunTimer->stop(); }

void PagePassHost::later(std::function<void()> next) {
    QTimer::singleShot(0, &watch_, [this, next = std::move(next)] {
        if (context_.isClosing && context_.isClosing()) {
            watch_.pass_->abandon();
            return;
        }
        next();
    });
}

void PagePassHost::passEnds() {
    // Also when an error ended the pass early: the log page shows what happened, and the next tick comes.
    widgets::runGuarded([this] {
        if (context_.reloadLogPage)
            context_.reloadLogPage();
    });
    watch_.AppRunTimer->start();
    emit watch_.passFinished();
}

} // namespace tarvonel
