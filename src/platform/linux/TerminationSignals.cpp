#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>

namespace tarvonel::platform {

namespace {

int signalPipeWriteEnd = -1;

// Only async-signal-safe work here: the event loop picks the byte up.
extern "C" void onTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] ssize_t ignored = ::write(signalPipeWriteEnd, &byte, 1);
    errno = savedErrno;
}

struct SignalBridge {
    linux_detail::Fd readEnd;
    linux_detail::Fd writeEnd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onRequest;
};

SignalBridge& bridge() {
    static SignalBridge instance;
    return instance;
}

} // namespace

void LinuxOs::holdTerminationRequests() {
    SignalBridge& b = bridge();
    if (b.writeEnd.valid())
        return;
    // Until the event loop reads it, the pipe keeps each request: none is lost to an early signal.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        linux_detail::throwErrno("pipe", QStringLiteral("signal pipe"));
    b.readEnd.reset(ends[0]);
    b.writeEnd.reset(ends[1]);
    signalPipeWriteEnd = ends[1];

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

void LinuxOs::onTerminationRequest(std::function<void()> onRequest) {
    holdTerminationRequests();
    SignalBridge& b = bridge();
    b.onRequest = std::move(onRequest);
    if (b.notifier)
        return;
    // A request held before now makes the pipe readable already: it is acted on at the loop's first turn.
    b.notifier = std::make_unique<QSocketNotifier>(b.readEnd.get(), QSocketNotifier::Read);
    QObject::connect(b.notifier.get(), &QSocketNotifier::activated, [] {
        SignalBridge& active = bridge();
        char drained[64];
        while (::read(active.readEnd.get(), drained, sizeof drained) > 0) {
        }
        if (active.onRequest)
            active.onRequest();
    });
}

} // namespace tarvonel::platform
