#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

#include "platform/PathName.h"

namespace tarvonel::platform::linux_detail {

// Small readers for the files of one /proc/PID directory, all relative to its descriptor so that
// every read concerns the same process: once it has ended they fail instead of reading a
// newcomer with the same ID. None of them throws for a refusal or a vanished process.

// The target of the link `name` under `dir`; nothing when it cannot be read.
std::optional<QByteArray> readLinkAt(int dir, const char* name);

// At most `limit` bytes of the file `name` under `dir`; nothing when it cannot be opened or read.
std::optional<QByteArray> readFileAt(int dir, const char* name, qsizetype limit);


// What the program reads of a process's "stat" file.
struct ProcessStat {
    // Field 2: the process's name as the kernel keeps it (a program's cut to 15 bytes).
    QByteArray comm;
    char state = '?';        // field 3: R, S, D, ... Z a zombie, X dead
    std::uint32_t flags = 0; // field 9: the kernel's PF_ bits
    // Field 22: when the process started, in clock ticks since boot. With the process ID it names
    // one process for good, however often the ID is handed out again.
    std::uint64_t startTime = 0;

    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    bool isKernelThread() const { return (flags & 0x00200000u) != 0; } // PF_KTHREAD
};

// The process's stat record; nothing when it cannot be read or makes no sense.
std::optional<ProcessStat> readStatAt(int dir);
// The fields from the text of a "stat" file; nothing for a text that is not one.
std::optional<ProcessStat> parseStat(QByteArrayView stat);

// The first `count` complete arguments of the process's command line; fewer when it has fewer.
QList<QByteArray> readArgumentsAt(int dir, qsizetype count);

using tarvonel::fileNamePart;

// What the kernel appends to the path of a running or mapped file that has since been removed or
// replaced.
inline constexpr QByteArrayView kDeletedMark = " (deleted)";

// True when `name` is what the kernel would keep as `comm` for a program of that file name:
// equal, or `comm` is the 15-byte cut of it.
bool commMatches(QByteArrayView comm, QByteArrayView name);

// The path as the user knows the file: `shown` without the deleted mark, unless a file of that very
// name (mark included) is still the one with `inode`, its name merely ending so.
QByteArray withoutDeletedMark(const QByteArray& shown, std::uint64_t inode);

// True for the names the kernel gives memory that never was a file on disk, once their deleted
// mark is cut: shared anonymous memory ("/dev/zero"), System V shared memory ("/SYSV..."), huge
// pages ("/anon_hugepage") and memory files ("/memfd:NAME").
bool namesKernelMemory(QByteArrayView cutPath);

} // namespace tarvonel::platform::linux_detail
