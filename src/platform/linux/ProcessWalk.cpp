#include "platform/linux/ProcessWalk.h"

#include "platform/Error.h"
#include "platform/linux/Fd.h"
#include "platform/linux/ProcExeFile.h"
#include "platform/linux/ProcFiles.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <csignal>
#include <exception>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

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

// Out of descriptors or memory: the walk cannot be taken, which is not the same as no processes.
bool isShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS; }

[[noreturn]] void throwWalkError(const char* what) {
    const int error = errno;
    throw OsError(std::string("process walk: ") + what + ": " + std::strerror(error), error);
}

// The stat record of the process /proc/ID, read in one go; nothing when it has gone. Throws
// OsError when the file cannot be opened for a shortage of descriptors or memory.
std::optional<ProcessStat> readStatOf(int procDirectory, std::uint32_t processId) {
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
    return parseStat(QByteArrayView(line, length));
}

// Inode numbers 0 and 1 stand for "none" in a listing: such an entry tells nothing.
bool tellsAnInode(std::uint64_t inode) { return inode > 1; }

// A first walk over this many processes or more shares the reading among a few threads: each
// process costs some ten microseconds of system calls, all of it waiting on the kernel.
constexpr std::size_t kShareReadsFrom = 256;
constexpr unsigned kMostReaders = 4;

// One process directory of the listing.
struct ListedEntry {
    std::uint32_t processId = 0;
    std::uint64_t inode = 0;
};

// What the walk makes of one listed entry.
struct Outcome {
    bool listed = false; // in the walk's result, as `entry`
    ProcessEntry entry;
    bool kept = false; // known to the next walk, as `known`
    KnownProcess known;
};

Outcome listedAndKept(std::uint32_t processId, KnownProcess known) {
    Outcome outcome;
    outcome.listed = !known.ended;
    outcome.entry = ProcessEntry{processId, known.exeFile, known.startTime};
    outcome.kept = true;
    outcome.known = std::move(known);
    return outcome;
}

// The /proc entries that name processes, in the order the system lists them.
std::vector<ListedEntry> listProcesses(const char* procPath, Fd& procDirectory) {
    Fd proc(::open(procPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.valid())
        throwWalkError("open /proc");
    // The listing reads through a descriptor of its own; `procDirectory` serves the reads after it.
    procDirectory = Fd(::fcntl(proc.get(), F_DUPFD_CLOEXEC, 0));
    if (!procDirectory.valid())
        throwWalkError("open /proc");
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(proc.get()));
    if (!listing)
        throwWalkError("list /proc");
    proc.release();
    std::vector<ListedEntry> entries;
    entries.reserve(1024);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0)
                throwWalkError("list /proc");
            return entries;
        }
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        if (const std::optional<std::uint32_t> processId = processIdOf(entry->d_name))
            entries.push_back(ListedEntry{*processId, static_cast<std::uint64_t>(entry->d_ino)});
    }
}

// Everything about a process the walk has not met before. Every read goes through its one
// directory, so once the process has gone they fail rather than read another that got the same ID.
Outcome readNewcomer(int procDirectory, const ListedEntry& listed, const RecheckRule& rule, std::uint64_t now) {
    char name[16];
    std::snprintf(name, sizeof name, "%u", listed.processId);
    const Fd directory(::openat(procDirectory, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        if (isShortage(errno))
            throwWalkError("open a /proc entry");
        return {};
    }
    const std::optional<ProcessStat> stat = readStatAt(directory.get());
    if (!stat) {
        if (isShortage(errno))
            throwWalkError("read a stat file");
        return {};
    }
    if (stat->hasEnded())
        return listedAndKept(listed.processId, KnownProcess{listed.inode, stat->startTime, stat->comm, QString(), false, true});
    // A kernel thread has no executable: its name is all there is.
    if (stat->isKernelThread())
        return listedAndKept(listed.processId, KnownProcess{listed.inode, stat->startTime, stat->comm,
                                                            QFile::decodeName(stat->comm), true, false});
    std::optional<ExeFile> exeFile = exeFileAt(directory.get(), stat->comm);
    if (!exeFile)
        return {};
    Outcome outcome = listedAndKept(listed.processId, KnownProcess{listed.inode, stat->startTime, stat->comm,
                                                                   std::move(exeFile->path), false, false});
    // A path the kernel's name confirms is kept; so is anything an older process shows. A young
    // one's may still change without a new name: a script whose arguments are not set yet, a bare
    // name or a memory file's name are read again next time.
    const QByteArray path = QFile::encodeName(outcome.known.exeFile);
    outcome.kept = (path.startsWith('/') && commMatches(stat->comm, fileNamePart(path))) ||
                   !rule.isYoung(stat->startTime, now);
    return outcome;
}

// Reads the newcomers at `which` of the listing into their outcomes; many of them are shared among
// a few threads. Throws the first error any of them met, once all are done.
void readNewcomers(int procDirectory, const std::vector<ListedEntry>& listed, const std::vector<std::size_t>& which,
                   std::vector<Outcome>& outcomes, const RecheckRule& rule, std::uint64_t now) {
    auto readPart = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            outcomes[which[k]] = readNewcomer(procDirectory, listed[which[k]], rule, now);
    };
    const unsigned readers = which.size() < kShareReadsFrom
                                 ? 1u
                                 : std::clamp(std::thread::hardware_concurrency(), 1u, kMostReaders);
    const std::size_t partSize = (which.size() + readers - 1) / readers;
    std::vector<std::exception_ptr> errors(readers);
    std::vector<std::thread> threads;
    std::vector<unsigned> leftToUs;
    {
        // The readers start with every signal blocked: the program's own threads keep handling them.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        for (unsigned part = 1; part < readers; ++part) {
            const std::size_t begin = std::min(which.size(), part * partSize);
            const std::size_t end = std::min(which.size(), begin + partSize);
            try {
                threads.emplace_back([&, part, begin, end] {
                    try {
                        readPart(begin, end);
                    } catch (...) {
                        errors[part] = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                leftToUs.push_back(part); // no thread to be had: read here
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    try {
        readPart(0, std::min(which.size(), partSize));
        for (const unsigned part : leftToUs) {
            const std::size_t begin = std::min(which.size(), part * partSize);
            readPart(begin, std::min(which.size(), begin + partSize));
        }
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace

std::uint64_t ProcessTable::ticksPerSecond() {
    static const std::uint64_t ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<std::uint64_t>(value) : 100u;
    }();
    return ticks;
}

std::uint64_t ProcessTable::ticksSinceBoot() {
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0; // every process then counts as young: read at every walk
    const std::uint64_t perSecond = ticksPerSecond();
    return static_cast<std::uint64_t>(now.tv_sec) * perSecond +
           static_cast<std::uint64_t>(now.tv_nsec) * perSecond / 1'000'000'000u;
}

std::vector<ProcessEntry> ProcessTable::walk(const char* procPath, std::uint64_t now) {
    const std::lock_guard lock(mutex_);
    Fd proc;
    const std::vector<ListedEntry> listed = listProcesses(procPath, proc);
    const int procDirectory = proc.get();
    const std::uint64_t walkNumber = ++walkNumber_;
    // Taken out for the walk: a walk that throws leaves nothing known, and the next reads afresh.
    std::unordered_map<std::uint32_t, KnownProcess> knownBefore = std::exchange(known_, {});
    std::vector<Outcome> outcomes(listed.size());
    std::vector<std::size_t> newcomers;
    for (std::size_t index = 0; index < listed.size(); ++index) {
        const std::uint32_t processId = listed[index].processId;
        const std::uint64_t inode = listed[index].inode;
        const auto seen = knownBefore.find(processId);
        if (seen == knownBefore.end()) {
            newcomers.push_back(index);
            continue;
        }
        KnownProcess& known = seen->second;
        const bool sameEntry = tellsAnInode(inode) && known.inode == inode;
        // The same entry of a kernel thread or a zombie stays what it was: neither runs a program.
        if (sameEntry && (known.kernelThread || known.ended || !rule_.readIsDue(processId, known.startTime, now, walkNumber))) {
            outcomes[index] = listedAndKept(processId, std::move(known));
            continue;
        }
        // One read of the stat file gives the name and the start time and tells an ended process;
        // the same start time and name (running another program renames a process) keep the path.
        const std::optional<ProcessStat> stat = readStatOf(procDirectory, processId);
        if (!stat)
            continue;
        if (known.startTime == stat->startTime && known.comm == stat->comm) {
            known.inode = inode;
            known.ended = stat->hasEnded();
            outcomes[index] = listedAndKept(processId, std::move(known));
            continue;
        }
        if (!stat->hasEnded())
            newcomers.push_back(index);
    }
    readNewcomers(procDirectory, listed, newcomers, outcomes, rule_, now);

    std::vector<ProcessEntry> processes;
    processes.reserve(listed.size());
    std::unordered_map<std::uint32_t, KnownProcess> knownNow;
    knownNow.reserve(listed.size());
    for (std::size_t index = 0; index < listed.size(); ++index) {
        Outcome& outcome = outcomes[index];
        if (outcome.listed)
            processes.push_back(std::move(outcome.entry));
        if (outcome.kept)
            knownNow.emplace(listed[index].processId, std::move(outcome.known));
    }
    known_ = std::move(knownNow);
    return processes;
}

} // namespace tarvonel::platform::linux_detail
