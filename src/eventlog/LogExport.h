#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "eventlog/LogReader.h"
#include "platform/Os.h"

namespace tarvonel {

// How much of the log an export copies: the file up to where the page's last reload read it;
// the whole file when it is no longer that file or has been cut shorter; nothing before a reload.
std::int64_t exportLength(platform::Os& os, const QString& logPath,
                          const std::optional<LogReader::ReadExtent>& lastRead);

// Copies the first `length` bytes of the log, byte for byte, to `target`, replacing it
// atomically; the bytes stream through in pieces, so a log of any size fits. Refuses (throws
// Error) when the target is the live log itself, under any name, so the log is never lost by
// exporting onto it. Throws OsError when reading or writing fails, or the log ends early.
void exportLog(platform::Os& os, const QString& target, const QString& liveLogPath, std::int64_t length);

} // namespace tarvonel
