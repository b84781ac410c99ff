#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Os.h"

namespace tarvonel::platform::linux_detail {

// When a walk reads again a process that an earlier walk has read, and whose /proc entry is still
// the same inode (the kernel makes a new one when the ID passes to another process, so that alone
// tells a reused ID). What such a read would catch is what the inode does not tell: a process that
// ran another program, or has ended and waits for its parent to reap it. A young process is read
// at every walk, since a launcher runs its program within moments of starting; an older one at
// every few walks, in turns spread over the IDs so that every walk costs the same.
struct RecheckRule {
    std::uint64_t ticksPerSecond = 100;
    std::uint64_t youngSeconds = 10;
    std::uint64_t walksBetweenReads = 4;

    // `startTime` and `now` in clock ticks since boot; `walkNumber` counts the walks.
    bool isYoung(std::uint64_t startTime, std::uint64_t now) const {
        return now < startTime || now - startTime < youngSeconds * ticksPerSecond;
    }
    bool readIsDue(std::uint32_t processId, std::uint64_t startTime, std::uint64_t now, std::uint64_t walkNumber) const {
        return isYoung(startTime, now) || (processId + walkNumber) % walksBetweenReads == 0;
    }
};

// What a walk learnt of one process, for the walks after it.
struct KnownProcess {
    std::uint64_t inode = 0; // of its /proc entry
    std::uint64_t startTime = 0;
    QByteArray comm;
    QString exeFile;
    bool kernelThread = false;
    bool ended = false; // a zombie: it never runs again, whatever its entry
};

// The processes of /proc, walked again and again: what each walk learnt of a process serves the
// next ones while its entry stays the same inode. Shared by every caller; two walks at once are
// taken one after the other.
class ProcessTable {
public:
    explicit ProcessTable(RecheckRule rule = {}) : rule_(rule) {}

    // Every running process, as LinuxOs::walkProcesses gives them; `procPath` is where the process
    // file system is mounted and `now` the clock-tick count since boot (both for tests).
    std::vector<ProcessEntry> walk(const char* procPath, std::uint64_t now);

    // The clock-tick count since boot, the clock of a process's start time.
    static std::uint64_t ticksSinceBoot();
    static std::uint64_t ticksPerSecond();

private:
    std::mutex mutex_;
    RecheckRule rule_;
    std::unordered_map<std::uint32_t, KnownProcess> known_;
    std::uint64_t walkNumber_ = 0;
};

} // namespace tarvonel::platform::linux_detail
