#include "platform/linux/ProcFiles.h"

#include <limits>
#include <type_traits>

#include "platform/linux/Fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
// A "stat" line is some 300 bytes; its name part is at most 64.
constexpr qsizetype kStatLimit = 4096;
// Field 22 counted from field 3, the first after the name in parentheses.
// Fields of the "stat" line counted from the first after the name (field 3, the state).
constexpr int kStateFieldAfterName = 3 - 3;
constexpr int kFlagsFieldAfterName = 9 - 3;
constexpr int kStartTimeFieldAfterName = 22 - 3;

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

std::optional<ProcessStat> readStatAt(int dir) {
    // One line, a few hundred bytes whatever the process.
    const std::optional<QByteArray> stat = readFileAt(dir, "stat", kStatLimit);
    if (!stat)
        return std::nullopt;
    return parseStat(*stat);
}

std::optional<ProcessStat> parseStat(QByteArrayView stat) {
    // "PID (NAME) STATE ...": the name may hold blanks and parentheses of its own, so it runs from
    // the first "(" to the last ")".
    const qsizetype nameStart = stat.indexOf('(');
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameStart < 0 || nameEnd < nameStart)
        return std::nullopt;
    ProcessStat fields;
    fields.comm = stat.sliced(nameStart + 1, nameEnd - nameStart - 1).toByteArray();
    auto number = [](QByteArrayView digits, auto& value) {
        using Value = std::remove_reference_t<decltype(value)>;
        value = 0;
        for (const char c : digits) {
            const auto digit = static_cast<Value>(c - '0');
            if (c < '0' || c > '9' || value > (std::numeric_limits<Value>::max() - digit) / 10)
                return false;
            value = static_cast<Value>(value * 10 + digit);
        }
        return true;
    };
    qsizetype position = nameEnd + 1;
    for (int field = 0; field <= kStartTimeFieldAfterName; ++field) {
        if (position >= stat.size() || stat[position] != ' ')
            return std::nullopt;
        const qsizetype start = ++position;
        while (position < stat.size() && stat[position] != ' ' && stat[position] != '\n')
            ++position;
        if (position == start)
            return std::nullopt;
        const QByteArrayView text = stat.sliced(start, position - start);
        if (field == kStateFieldAfterName) {
            if (text.size() != 1)
                return std::nullopt;
            fields.state = text.front();
        } else if (field == kFlagsFieldAfterName) {
            if (!number(text, fields.flags))
                return std::nullopt;
        } else if (field == kStartTimeFieldAfterName) {
            if (!number(text, fields.startTime))
                return std::nullopt;
            return fields;
        }
    }
    return std::nullopt;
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
