#include "eventlog/EventLog.h"

#include "eventlog/LogLine.h"
#include "text/Gbk.h"

namespace tarvonel {

const QString EventLog::header = QStringLiteral("---tarvonel日志文档---");
const QString EventLog::startMessage = QStringLiteral(" 启动〖tarvonel〗。");
const QString EventLog::closeMessage = QStringLiteral(" 关闭〖tarvonel〗。");

EventLog::EventLog(platform::Os& os, QString path, Clock clock)
    : os_(os), path_(std::move(path)), clock_(std::move(clock)) {}

std::optional<LogReader::Update> EventLog::openAtStart(LogReader& reader) {
    close();
    if (!os_.fileIdentity(path_)) {
        createWithHeader();
        append(startMessage);
        return std::nullopt;
    }
    std::optional<LogReader::Update> before;
    try {
        // Read before the start line is appended, so the returned text ends where the previous
        // content ended.
        before = reader.reload();
    } catch (...) {
        append(startMessage); // a file we may write but not read still gets its line
        close();
        throw;
    }
    append(startMessage);
    // An empty Update stands in when the reader has nothing to give, because nullopt is reserved
    // for a newly created file.
    return before ? *before : LogReader::Update{};
}

std::optional<QString> EventLog::openAtStart() {
    LogReader reader(os_, path_);
    const std::optional<LogReader::Update> before = openAtStart(reader);
    if (!before)
        return std::nullopt;
    return before->earlierLinesHidden ? LogReader::earlierLinesNote + u'\n' + before->text : before->text;
}

bool EventLog::append(const QString& message) {
    try {
        // If this fails, the next append tries to open the file again, so logging resumes by
        // itself once the file can be written.
        writeLine(formatLogLine(clock_(), message));
    } catch (const std::exception&) {
        setWritable(false);
        return false;
    }
    setWritable(true);
    return true;
}

void EventLog::close() {
    file_.reset();
}

void EventLog::reopen() {
    close();
    try {
        // Success leaves the writable flag alone; only a line that is really written sets it back
        // to true.
        file_ = os_.openForAppend(path_);
    } catch (...) {
        setWritable(false);
        throw;
    }
}

void EventLog::empty() {
    close();
    createWithHeader();
    setWritable(true);
}

void EventLog::createWithHeader() {
    try {
        file_ = os_.createForAppend(path_);
        appendToOpenFile(header);
        appendToOpenFile(QString());
    } catch (...) {
        close();
        setWritable(false);
        throw;
    }
}

void EventLog::closeAtExit() {
    try {
        // Bypasses append, which would swallow the error the caller is to receive.
        writeLine(formatLogLine(clock_(), closeMessage));
    } catch (...) {
        close();
        throw;
    }
    close();
}

void EventLog::writeLine(const QString& line) {
    followPath();
    appendToOpenFile(line);
}

// An editor saves logo.txt by renaming a new file over it, and a user may delete it: the lines
// go to whatever file the name holds now, never to one that no name reaches any more.
void EventLog::followPath() {
    const std::optional<platform::FileIdentity> named = os_.fileIdentity(path_);
    if (!named) {
        close();
        createWithHeader();
        return;
    }
    const bool replaced = file_ != nullptr;
    if (file_) {
        const std::optional<platform::FileIdentity> open = file_->identity();
        if (open && open->sameFileAs(*named))
            return;
        close();
    }
    file_ = os_.openForAppend(path_);
    // A new, empty logo.txt put in place of the open one begins as one the log created.
    if (const std::optional<platform::FileIdentity> opened = file_->identity();
        replaced && opened && opened->size == 0) {
        appendToOpenFile(header);
        appendToOpenFile(QString());
    }
}

void EventLog::appendToOpenFile(const QString& line) {
    // Line and line end in one write: with O_APPEND a line is never split by another writer.
    const QByteArray bytes = text::toGbk(line + QStringLiteral("\r\n"));
    const auto before = file_->identity();
    try {
        file_->append(bytes);
    } catch (...) {
        ownAppends_.unbroken = false;
        close();
        throw;
    }
    noteOwnAppend(before, file_->identity(), bytes.size());
}

void EventLog::noteOwnAppend(const std::optional<platform::FileIdentity>& before,
                             const std::optional<platform::FileIdentity>& after, qsizetype length) {
    // The file must have grown by exactly this line: from 100 bytes, a 30-byte line must give 130.
    // A size of 150 means that something else wrote too.
    if (!before || !after || after->size != before->size + length) {
        ownAppends_.unbroken = false;
    } else if (!ownAppends_.after) {
        // The first line fixes where the run starts; later lines only move its end.
        ownAppends_.before = before;
    } else if (!before->unchangedSince(*ownAppends_.after)) {
        ownAppends_.unbroken = false; // something else wrote between two of our lines
    }
    if (after)
        ownAppends_.after = after;
}

void EventLog::setWritable(bool writable) {
    if (writable == writable_)
        return;
    // Set before the callback runs, so a callback that logs a line with the same outcome is not
    // called again.
    writable_ = writable;
    if (writableChanged_) {
        try {
            writableChanged_(writable);
        } catch (...) {
            // Telling the user must never cost the caller its next step.
        }
    }
}

} // namespace tarvonel
