#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "updater/UpdateCopier.h"

namespace tarvonel {

namespace platform {
class Os;
}

// Runs one copy at a time on a thread of its own, so that the window goes on painting and
// answering while a large file is copied; the copy's end is reported on this object's thread.
class BackgroundCopier : public QObject {
    Q_OBJECT
public:
    explicit BackgroundCopier(platform::Os& os, QObject* parent = nullptr);
    // Cancels a copy still running and waits for it as cancelAndWait does.
    ~BackgroundCopier() override;

    // Starts copying; `finished` follows once it has ended. Only one copy runs at a time. Throws
    // std::system_error when no thread can be made.
    void start(const QString& source, const QString& target);
    bool busy() const { return job_ != nullptr; }
    // Asks the running copy to stop and waits at most `patience` for its end. Gives its outcome
    // (it may have ended before it saw the request), which `finished` then never reports; nothing
    // when no copy runs, or when it did not end in time (stuck in the system: it is left to end
    // on its own, its report dropped).
    std::optional<CopyOutcome> cancelAndWait(std::chrono::milliseconds patience);

signals:
    void finished(tarvonel::CopyOutcome outcome);

private:
    struct Job;
    void deliver(const std::shared_ptr<Job>& job);

    platform::Os& os_;
    std::shared_ptr<Job> job_; // the copy whose end is still to be reported
    std::thread worker_;
};

} // namespace tarvonel
