#include "updater/BackgroundCopier.h"

#include <condition_variable>
#include <mutex>

namespace tarvonel {

// What the worker and this object share; it outlives either of them.
struct BackgroundCopier::Job {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable ended;
    // Under the mutex:
    bool done = false;
    CopyOutcome outcome = CopyOutcome::Cancelled;
    BackgroundCopier* receiver = nullptr; // null once nobody waits for the report
};

BackgroundCopier::BackgroundCopier(platform::Os& os, QObject* parent) : QObject(parent), os_(os) {}

BackgroundCopier::~BackgroundCopier() {
    cancelAndWait(std::chrono::seconds(5));
}

void BackgroundCopier::start(const QString& source, const QString& target) {
    Q_ASSERT(!busy());
    if (worker_.joinable())
        worker_.join();
    auto job = std::make_shared<Job>();
    job->receiver = this;
    // The report cannot come before job_ is set: it is delivered through this thread's event loop.
    worker_ = std::thread([job, &os = os_, source, target] {
        const CopyOutcome outcome = copyForUpdate(os, source, target, &job->cancel);
        const std::lock_guard lock(job->mutex);
        job->outcome = outcome;
        job->done = true;
        if (BackgroundCopier* receiver = job->receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver, job] { receiver->deliver(job); }, Qt::QueuedConnection);
        job->ended.notify_all();
    });
    job_ = std::move(job);
}

void BackgroundCopier::deliver(const std::shared_ptr<Job>& job) {
    if (job != job_)
        return; // already taken by cancelAndWait
    job_.reset();
    worker_.join(); // it has done its work: this only lets the thread go
    CopyOutcome outcome;
    {
        const std::lock_guard lock(job->mutex);
        outcome = job->outcome;
    }
    emit finished(outcome);
}

std::optional<CopyOutcome> BackgroundCopier::cancelAndWait(std::chrono::milliseconds patience) {
    if (!job_)
        return std::nullopt;
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    job->cancel = true;
    std::unique_lock lock(job->mutex);
    const bool ended = job->ended.wait_for(lock, patience, [&] { return job->done; });
    job->receiver = nullptr;
    const CopyOutcome outcome = job->outcome;
    lock.unlock();
    if (!ended) {
        worker_.detach();
        return std::nullopt;
    }
    worker_.join();
    return outcome;
}

} // namespace tarvonel
