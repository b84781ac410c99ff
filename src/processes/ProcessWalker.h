#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

#include "processes/ProcessSnapshot.h"

namespace tarvonel {

// Walks the processes, either at once on the caller's thread or on a thread of its own, so that a
// walk over thousands of processes never holds the window. Walks in the background run one after
// another, in the order they were asked for.
class ProcessWalker : public QObject {
    Q_OBJECT
public:
    // The walk, or the error it raised; called on the walker's own (the window's) thread.
    using Done = std::function<void(SnapshotPtr, std::exception_ptr)>;

    explicit ProcessWalker(platform::Os& os, QObject* parent = nullptr);
    // Waits for a walk under way; answers still to come are dropped.
    ~ProcessWalker() override;

    // Throws what the system's walk throws.
    SnapshotPtr walkNow();
    // `done` runs later, from the event loop, unless `receiver` is gone by then.
    void walkInBackground(QObject* receiver, Done done);

private:
    SnapshotPtr take();

    platform::Os& os_;
    std::atomic<std::uint64_t> serial_{0};
    QThread thread_;
    QObject* worker_ = nullptr; // lives on thread_
};

} // namespace tarvonel
