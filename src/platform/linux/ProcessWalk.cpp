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
    Fd proc(::open(procPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!proc.valid())
        throwWalkError("open /proc");
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(proc.get()));
    if (!listing)
        throwWalkError("list /proc");
    proc.release();
    const int procDirectory = ::dirfd(listing.get());
    const std::uint64_t walkNumber = ++walkNumber_;
    // Taken out for the walk: a walk that throws leaves nothing known, and the next reads afresh.
    Map knownBefore = std::exchange(known_, {});
    Map knownNow;
    knownNow.reserve(knownBefore.size() + 64);
    std::vector<ProcessEntry> processes;
    processes.reserve(std::max<size_t>(512, knownBefore.size() + 64));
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
        const auto inode = static_cast<std::uint64_t>(entry->d_ino);
        const auto seen = knownBefore.find(*processId);
        if (seen != knownBefore.end()) {
            Known& known = seen->second;
            const bool sameEntry = tellsAnInode(inode) && known.inode == inode;
            // The same entry of a kernel thread or a zombie stays what it was: neither runs a program.
            if (sameEntry && (known.kernelThread || known.ended)) {
                if (!known.ended)
                    processes.push_back(ProcessEntry{*processId, known.exeFile, known.startTime});
                knownNow.insert(knownBefore.extract(seen));
                continue;
            }
            if (sameEntry && !rule_.readIsDue(*processId, known.startTime, now, walkNumber)) {
                processes.push_back(ProcessEntry{*processId, known.exeFile, known.startTime});
                knownNow.insert(knownBefore.extract(seen));
                continue;
            }
            // One read of the stat file gives the name and the start time and tells an ended
            // process; the same start time and name (running another program renames a process)
            // keep the path known.
            const std::optional<ProcessStat> stat = readStatOf(procDirectory, *processId);
            if (!stat)
                continue;
            if (known.startTime == stat->startTime && known.comm == stat->comm) {
                known.inode = inode;
                known.ended = stat->hasEnded();
                if (!known.ended)
                    processes.push_back(ProcessEntry{*processId, known.exeFile, known.startTime});
                knownNow.insert(knownBefore.extract(seen));
                continue;
            }
            if (stat->hasEnded())
                continue;
        }
        // A newcomer: every read goes through its one directory, so once the process has gone they
        // fail rather than read another that got the same ID.
        const Fd directory(::openat(procDirectory, entry->d_name, O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!directory.valid()) {
            if (isShortage(errno))
                throwWalkError("open a /proc entry");
            continue;
        }
        const std::optional<ProcessStat> stat = readStatAt(directory.get());
        if (!stat) {
            if (isShortage(errno))
                throwWalkError("read a stat file");
            continue;
        }
        if (stat->hasEnded()) {
            knownNow.emplace(*processId, Known{inode, stat->startTime, stat->comm, QString(), false, true});
            continue;
        }
        // A kernel thread has no executable: its name is all there is.
        if (stat->isKernelThread()) {
            QString name = QFile::decodeName(stat->comm);
            knownNow.emplace(*processId, Known{inode, stat->startTime, stat->comm, name, true, false});
            processes.push_back(ProcessEntry{*processId, std::move(name), stat->startTime});
            continue;
        }
        if (std::optional<ExeFile> exeFile = exeFileAt(directory.get(), stat->comm)) {
            // A path the kernel's name confirms is kept; so is anything an older process shows. A
            // young one's may still change without a new name: a script whose arguments are not set
            // yet, a bare name or a memory file's name are read again next time.
            const QByteArray path = QFile::encodeName(exeFile->path);
            const bool confirmed = path.startsWith('/') && commMatches(stat->comm, fileNamePart(path));
            if (confirmed || !rule_.isYoung(stat->startTime, now))
                knownNow.emplace(*processId, Known{inode, stat->startTime, stat->comm, exeFile->path, false, false});
            processes.push_back(ProcessEntry{*processId, std::move(exeFile->path), stat->startTime});
        }
    }
    known_ = std::move(knownNow);
    return processes;
}

} // namespace tarvonel::platform::linux_detail
