#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"
#include "platform/linux/ProcExeFile.h"
#include "platform/linux/ProcFiles.h"
#include "platform/linux/ProcMaps.h"

#include <QFile>
#include <QSet>

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

// The ID of a /proc entry that names a process; nothing for the other entries.
std::optional<std::uint32_t> processIdOf(const char* name) {
    if (*name == '\0')
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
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

// Out of descriptors or memory: the walk cannot be taken, which is not the same as no processes.
bool isShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS; }

[[noreturn]] void throwWalkError(const char* what) {
    const int error = errno;
    throw OsError(std::string("process walk: ") + what + ": " + std::strerror(error), error);
}

// The stat record of the process /proc/ID, read in one go; nothing when it has gone. Throws
// OsError when the file cannot be opened for a shortage of descriptors or memory.
std::optional<linux_detail::ProcessStat> readStatOf(int procDirectory, std::uint32_t processId) {
    char path[32];
    std::snprintf(path, sizeof path, "%u/stat", processId);
    const Fd file(::openat(procDirectory, path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) {
        if (isShortage(errno))
            throwWalkError("open a stat file");
        return std::nullopt;
    }
    char line[4096];
    ssize_t length;
    do {
        length = ::read(file.get(), line, sizeof line);
    } while (length < 0 && errno == EINTR);
    if (length <= 0)
        return std::nullopt;
    return linux_detail::parseStat(QByteArrayView(line, length));
}

// What the last walk learnt of each process that it read through its directory: the path stays
// the process's as long as its ID, start time and name do (running another program renames the
// process), so the next walk reads only its stat file. Kept for the whole system: a walk by any
// caller serves the next one. A program that runs another of the same file name keeps its old
// path until it ends; ending it is then refused, as for any process that is not what was listed.
class SeenProcesses {
public:
    struct Seen {
        std::uint64_t startTime = 0;
        QByteArray comm;
        QString exeFile;
    };
    using Map = std::unordered_map<std::uint32_t, Seen>;

    // Two walks at once: the second starts from nothing, which costs time only.
    Map takeLastWalk() {
        const std::lock_guard lock(mutex_);
        return std::exchange(lastWalk_, {});
    }
    void keep(Map walk) {
        Map dropped;
        const std::lock_guard lock(mutex_);
        dropped = std::exchange(lastWalk_, std::move(walk));
    }

private:
    std::mutex mutex_;
    Map lastWalk_;
};

SeenProcesses& seenProcesses() {
    static SeenProcesses seen;
    return seen;
}

} // namespace

std::vector<ProcessEntry> LinuxOs::walkProcesses() {
    Fd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.valid())
        throwWalkError("open /proc");
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(proc.get()));
    if (!listing)
        throwWalkError("list /proc");
    proc.release();
    const int procDirectory = ::dirfd(listing.get());
    SeenProcesses::Map seenBefore = seenProcesses().takeLastWalk();
    SeenProcesses::Map seenNow;
    seenNow.reserve(seenBefore.size() + 64);
    std::vector<ProcessEntry> processes;
    processes.reserve(std::max<size_t>(512, seenBefore.size() + 64));
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                throwWalkError("list /proc");
            break;
        }
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        const std::optional<std::uint32_t> processId = processIdOf(entry->d_name);
        if (!processId)
            continue;
        // One read of the stat file gives the name and the start time, and tells an ended process
        // (a zombie waiting to be reaped), which is left out. For a process seen in the last walk
        // with the same start time and name (running another program renames a process), that is
        // all: its path is known.
        const auto seen = seenBefore.find(*processId);
        if (seen != seenBefore.end()) {
            const std::optional<linux_detail::ProcessStat> stat = readStatOf(procDirectory, *processId);
            if (!stat || stat->hasEnded())
                continue;
            if (seen->second.startTime == stat->startTime && seen->second.comm == stat->comm) {
                processes.push_back(ProcessEntry{*processId, seen->second.exeFile, stat->startTime});
                seenNow.insert(seenBefore.extract(seen));
                continue;
            }
        }
        // A newcomer: every read goes through its one directory, so once the process has gone they
        // fail rather than read another that got the same ID.
        const Fd directory(::openat(procDirectory, entry->d_name, O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!directory.valid()) {
            if (isShortage(errno))
                throwWalkError("open a /proc entry");
            continue;
        }
        const std::optional<linux_detail::ProcessStat> stat = linux_detail::readStatAt(directory.get());
        if (!stat) {
            if (isShortage(errno))
                throwWalkError("read a stat file");
            continue;
        }
        if (stat->hasEnded())
            continue;
        // A kernel thread has no executable: its name is all there is.
        if (stat->isKernelThread()) {
            QString name = QFile::decodeName(stat->comm);
            seenNow.emplace(*processId, SeenProcesses::Seen{stat->startTime, stat->comm, name});
            processes.push_back(ProcessEntry{*processId, std::move(name), stat->startTime});
            continue;
        }
        if (std::optional<linux_detail::ExeFile> exeFile = linux_detail::exeFileAt(directory.get(), stat->comm)) {
            // Only a path the kernel's name confirms is kept: a script whose arguments are not set
            // yet, a bare name or a memory file's name are read again next time.
            const QByteArray path = QFile::encodeName(exeFile->path);
            if (path.startsWith('/') && linux_detail::commMatches(stat->comm, linux_detail::fileNamePart(path)))
                seenNow.emplace(*processId, SeenProcesses::Seen{stat->startTime, stat->comm, exeFile->path});
            processes.push_back(ProcessEntry{*processId, std::move(exeFile->path), stat->startTime});
        }
    }
    seenProcesses().keep(std::move(seenNow));
    return processes;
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
    const std::optional<linux_detail::ExeFile> exeFile = linux_detail::exeFileAt(directory.get(), stat->comm);
    if (!exeFile || exeFile->path != expectedExeFile)
        return EndProcessResult::Refused;
    // A kernel thread takes the signal without a word and goes on.
    if (stat->hasEnded() || stat->isKernelThread())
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
