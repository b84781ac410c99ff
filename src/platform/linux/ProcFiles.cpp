#include "platform/linux/ProcFiles.h"

#include "platform/linux/Fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

// The kernel's d_path gives at most a page; anything longer is not a link we can use.
constexpr qsizetype kLinkLimit = 64 * 1024;
// Enough for an interpreter, its "#!" argument and a script path; a longer argument is left out.
constexpr qsizetype kArgumentsLimit = 32 * 1024;
constexpr qsizetype kCommLength = 15; // TASK_COMM_LEN less its terminating zero

} // namespace

std::optional<QByteArray> readLinkAt(int dir, const char* name) {
    char onStack[4096];
    ssize_t length = ::readlinkat(dir, name, onStack, sizeof onStack);
    if (length < 0)
        return std::nullopt;
    if (length < static_cast<ssize_t>(sizeof onStack))
        return QByteArray(onStack, length);
    // A full buffer may mean a cut target: ask again with more room.
    for (qsizetype size = 2 * sizeof onStack; size <= kLinkLimit; size *= 2) {
        QByteArray buffer(size, Qt::Uninitialized);
        length = ::readlinkat(dir, name, buffer.data(), static_cast<size_t>(size));
        if (length < 0)
            return std::nullopt;
        if (length < size) {
            buffer.truncate(length);
            return buffer;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> readFileAt(int dir, const char* name, qsizetype limit) {
    Fd file(::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return std::nullopt;
    QByteArray data(std::min<qsizetype>(limit, 4096), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < limit) {
        if (filled == data.size())
            data.resize(std::min(limit, data.size() * 2));
        const ssize_t got = ::read(file.get(), data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return data;
}

std::optional<QByteArray> readCommAt(int dir) {
    Fd file(::openat(dir, "comm", O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return std::nullopt;
    // One record of at most 16 bytes: a single read gives all of it.
    char buffer[64];
    ssize_t got;
    do
        got = ::read(file.get(), buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return std::nullopt;
    QByteArray comm(buffer, got);
    if (comm.endsWith('\n'))
        comm.chop(1);
    return comm;
}

std::optional<ProcessStat> parseStat(const QByteArray& record) {
    // "pid (comm) state ppid pgrp session tty_nr tpgid flags ... starttime": the name may hold
    // blanks and parentheses, so the fields start after its last ')'.
    const qsizetype close = record.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = record.mid(close + 1).trimmed().split(' ');
    // Fields 3 (state), 9 (flags) and 22 (starttime) of the record, counted from 1.
    constexpr qsizetype stateAt = 0;
    constexpr qsizetype flagsAt = 6;
    constexpr qsizetype startTimeAt = 19;
    if (fields.size() <= startTimeAt || fields[stateAt].size() != 1)
        return std::nullopt;
    bool flagsRead = false;
    bool startRead = false;
    ProcessStat stat;
    stat.state = fields[stateAt].front();
    stat.flags = fields[flagsAt].toUInt(&flagsRead);
    stat.startTime = fields[startTimeAt].toULongLong(&startRead);
    if (!flagsRead || !startRead)
        return std::nullopt;
    return stat;
}

std::optional<ProcessStat> readStatAt(int dir) {
    // One line, a few hundred bytes whatever the process.
    const std::optional<QByteArray> record = readFileAt(dir, "stat", 4096);
    return record ? parseStat(*record) : std::nullopt;
}

QList<QByteArray> readArgumentsAt(int dir, qsizetype count) {
    QList<QByteArray> arguments;
    const std::optional<QByteArray> data = readFileAt(dir, "cmdline", kArgumentsLimit);
    if (!data)
        return arguments;
    const bool wholeFile = data->size() < kArgumentsLimit;
    qsizetype start = 0;
    while (arguments.size() < count && start < data->size()) {
        const qsizetype end = data->indexOf('\0', start);
        if (end < 0) {
            // A last argument without its zero is complete only when the file ended there.
            if (wholeFile)
                arguments.append(data->mid(start));
            break;
        }
        arguments.append(data->mid(start, end - start));
        start = end + 1;
    }
    return arguments;
}

QByteArrayView fileNamePart(QByteArrayView path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

bool commMatches(QByteArrayView comm, QByteArrayView name) {
    if (comm.isEmpty())
        return false;
    return name == comm || (comm.size() == kCommLength && name.startsWith(comm));
}

QByteArray withoutDeletedMark(const QByteArray& shown, std::uint64_t inode) {
    if (!shown.endsWith(kDeletedMark))
        return shown;
    struct stat named {};
    if (::stat(shown.constData(), &named) == 0 && static_cast<std::uint64_t>(named.st_ino) == inode)
        return shown;
    return shown.chopped(kDeletedMark.size());
}

bool namesKernelMemory(QByteArrayView cutPath) {
    return cutPath == "/dev/zero" || cutPath == "/anon_hugepage" || cutPath.startsWith("/SYSV") ||
           cutPath.startsWith("/memfd:");
}

} // namespace tarvonel::platform::linux_detail
