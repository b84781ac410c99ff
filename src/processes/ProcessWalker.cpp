#include "processes/ProcessWalker.h"

namespace tarvonel {

ProcessWalker::ProcessWalker(platform::Os& os, QObject* parent) : QObject(parent), os_(os) {
    thread_.setObjectName(QStringLiteral("process walk"));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
}

ProcessWalker::~ProcessWalker() {
    if (!thread_.isRunning()) {
        delete worker_;
        return;
    }
    thread_.quit();
    thread_.wait();
}

SnapshotPtr ProcessWalker::take() {
    auto snapshot = std::make_shared<ProcessSnapshot>();
    snapshot->processes = os_.walkProcesses();
    snapshot->serial = ++serial_;
    return snapshot;
}

SnapshotPtr ProcessWalker::walkNow() { return take(); }

void ProcessWalker::walkInBackground(QObject* receiver, Done done) {
    // Started on first use: a program idling in the tray with no timer on needs no thread.
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(
        worker_,
        [this, receiver = QPointer<QObject>(receiver), done = std::move(done)]() mutable {
            SnapshotPtr snapshot;
            std::exception_ptr error;
            try {
                snapshot = take();
            } catch (...) {
                error = std::current_exception();
            }
            // Answered through the walker itself: it lives on the window's thread, and an answer
            // still queued when it is destroyed is dropped with it.
            QMetaObject::invokeMethod(
                this,
                [receiver, done = std::move(done), snapshot = std::move(snapshot), error]() {
                    if (receiver)
                        done(snapshot, error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace tarvonel
