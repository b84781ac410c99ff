#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"
#include "platform/linux/ProcExeFile.h"
#include "platform/linux/ProcFiles.h"
#include "platform/linux/ProcMaps.h"
#include "platform/linux/ProcessWalk.h"

#include <QFile>
#include <QSet>

#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>

namespace tarvonel::platform {

using linux_detail::Fd;

namespace {

// Long enough for a program to save its work on SIGTERM, short enough that the user sees it end.
constexpr std::chrono::milliseconds kGracePeriod{2000};
// Far above any real process (65530 mappings of a few hundred bytes each).
constexpr qsizetype kMapsLimit = 64 * 1024 * 1024;

// Debian 12's <sys/pidfd.h> declares these without C linkage, so C++ cannot link them: call the kernel.
int openPidfd(pid_t processId) {
    return static_cast<int>(::syscall(SYS_pidfd_open, processId, 0u));
}
int sendSignal(int pidfd, int signalNumber) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signalNumber, nullptr, 0u));
}

// Process IDs the system can hand out; 0 and anything that reads as negative never name one.
bool isProcessId(std::uint32_t processId) {
    return processId > 0 && processId <= static_cast<std::uint32_t>(INT_MAX);
}

Fd openProcessDirectory(std::uint32_t processId) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%u", processId);
    return Fd(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The processes asked to end whose grace period still runs, each as its ID and start time (together
// they name one process for good, even once the ID is handed out again).
class EndingProcesses {
public:
    using Process = std::pair<std::uint32_t, std::uint64_t>;
    void add(Process process) {
        const std::lock_guard lock(mutex_);
        ending_.insert(process);
    }
    void remove(Process process) {
        const std::lock_guard lock(mutex_);
        ending_.erase(process);
    }
    bool contains(Process process) const {
        const std::lock_guard lock(mutex_);
        return ending_.count(process) != 0;
    }

private:
    mutable std::mutex mutex_;
    std::set<Process> ending_;
};

EndingProcesses& endingProcesses() {
    static EndingProcesses ending;
    return ending;
}

void killAfterGracePeriod(int pidfd) {
    const auto deadline = std::chrono::steady_clock::now() + kGracePeriod;
    pollfd exited{pidfd, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A pidfd turns readable once its process has exited; a zombie has.
        const int ready = ::poll(&exited, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return;
        if (ready == 0)
            break;
        if (errno != EINTR)
            return;
    }
    sendSignal(pidfd, SIGKILL);
}

// Forces the end on a thread of its own so that the caller never waits. The pidfd keeps naming the
// same process even after its ID has been reused, so the SIGKILL can never reach another program.
// Until the process has exited or the SIGKILL has gone out, it counts as being ended.
void forceEndLater(Fd pidfd, EndingProcesses::Process process) {
    // The waiter starts with every signal blocked: the program's own threads keep handling them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    endingProcesses().add(process);
    try {
        std::thread([owned = std::move(pidfd), process] {
            killAfterGracePeriod(owned.get());
            endingProcesses().remove(process);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the SIGTERM has gone out all the same.
        endingProcesses().remove(process);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace

std::vector<ProcessEntry> LinuxOs::walkProcesses() {
    // Kept for the whole program: a walk by any caller serves the next one.
    static linux_detail::ProcessTable table;
    return table.walk("/proc", linux_detail::ProcessTable::ticksSinceBoot());
}

std::vector<ModuleEntry> LinuxOs::walkModules(std::uint32_t processId) {
    std::vector<ModuleEntry> modules;
    if (!isProcessId(processId))
        return modules;
    const Fd directory = openProcessDirectory(processId);
    if (!directory.valid())
        return modules;
    std::optional<QByteArray> maps = linux_detail::readFileAt(directory.get(), "maps", kMapsLimit);
    if (!maps)
        return modules;
    if (maps->size() == kMapsLimit)
        maps->truncate(maps->lastIndexOf('\n') + 1); // never a cut path

    QSet<QString> seen;
    for (const linux_detail::MappedFile& file : linux_detail::parseMappedFiles(*maps)) {
        const QByteArray path = linux_detail::withoutDeletedMark(file.path, file.inode);
        // Shared memory is no more a file than the heap is.
        if (path.size() != file.path.size() && linux_detail::namesKernelMemory(path))
            continue;
        QString exePath = linux_detail::pathFromNative(path);
        if (seen.contains(exePath))
            continue;
        seen.insert(exePath);
        // The file's inode: the same file has the same ID in every process and at every walk.
        modules.push_back(ModuleEntry{static_cast<std::uint32_t>(file.inode), processId,
                                      linux_detail::pathFromNative(linux_detail::fileNamePart(path)),
                                      std::move(exePath)});
    }
    return modules;
}

EndProcessResult LinuxOs::endProcess(std::uint32_t processId, const QString& expectedExeFile,
                                     std::uint64_t expectedStartTime) {
    if (!isProcessId(processId))
        return EndProcessResult::Refused;
    Fd pidfd(openPidfd(static_cast<pid_t>(processId)));
    if (!pidfd.valid())
        return EndProcessResult::Refused;
    // Checked after the pidfd is open: if the ID has been reused since, the directory shows the
    // newcomer but the signal below goes to the process the pidfd names, which has ended (ESRCH).
    const Fd directory = openProcessDirectory(processId);
    if (!directory.valid())
        return EndProcessResult::Refused;
    const std::optional<linux_detail::ProcessStat> stat = linux_detail::readStatAt(directory.get());
    // The same program started again under the ID is another process all the same.
    if (!stat || stat->startTime != expectedStartTime)
        return EndProcessResult::Refused;
    // Ended already, its parent yet to reap it: nothing to send, and nothing failed.
    if (stat->hasEnded())
        return EndProcessResult::AlreadyEnding;
    const std::optional<linux_detail::ExeFile> exeFile = linux_detail::exeFileAt(directory.get(), stat->comm);
    if (!exeFile || exeFile->path != expectedExeFile)
        return EndProcessResult::Refused;
    // A kernel thread takes the signal without a word and goes on.
    if (stat->isKernelThread())
        return EndProcessResult::Refused;
    const EndingProcesses::Process process{processId, stat->startTime};
    if (endingProcesses().contains(process))
        return EndProcessResult::AlreadyEnding;
    if (sendSignal(pidfd.get(), SIGTERM) != 0)
        return EndProcessResult::Refused;
    forceEndLater(std::move(pidfd), process);
    return EndProcessResult::Ending;
}

std::optional<FileIdentity> LinuxOs::runningFile(std::uint32_t processId, const QString& expectedExeFile) {
    if (!isProcessId(processId))
        return std::nullopt;
    const Fd directory = openProcessDirectory(processId);
    if (!directory.valid())
        return std::nullopt;
    const std::optional<linux_detail::ProcessStat> stat = linux_detail::readStatAt(directory.get());
    if (!stat || stat->hasEnded())
        return std::nullopt;
    const std::optional<linux_detail::ExeFile> exeFile = linux_detail::exeFileAt(directory.get(), stat->comm, true);
    if (!exeFile || exeFile->path != expectedExeFile)
        return std::nullopt;
    return exeFile->file;
}

} // namespace tarvonel::platform
