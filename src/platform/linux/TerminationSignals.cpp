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

void LinuxOs::onTerminationRequest(std::function<void()> onRequest) {
    SignalBridge& b = bridge();
    b.onRequest = std::move(onRequest);
    if (b.notifier)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        linux_detail::throwErrno("pipe", QStringLiteral("signal pipe"));
    b.readEnd.reset(ends[0]);
    b.writeEnd.reset(ends[1]);
    signalPipeWriteEnd = ends[1];

    b.notifier = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
    QObject::connect(b.notifier.get(), &QSocketNotifier::activated, [] {
        SignalBridge& active = bridge();
        char drained[64];
        while (::read(active.readEnd.get(), drained, sizeof drained) > 0) {
        }
        if (active.onRequest)
            active.onRequest();
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace tarvonel::platform
