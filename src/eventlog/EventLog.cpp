#include "eventlog/EventLog.h"

#include "eventlog/LogLine.h"
#include "eventlog/LogReader.h"
#include "text/Gbk.h"

namespace tarvonel {

const QString EventLog::header = QStringLiteral("---tarvonel日志文档---");
const QString EventLog::startMessage = QStringLiteral(" 启动〖tarvonel〗。");
const QString EventLog::closeMessage = QStringLiteral(" 关闭〖tarvonel〗。");

EventLog::EventLog(platform::Os& os, QString path, Clock clock)
    : os_(os), path_(std::move(path)), clock_(std::move(clock)) {}

std::optional<QString> EventLog::openAtStart() {
    close();
    if (!os_.fileIdentity(path_)) {
        file_ = os_.createForAppend(path_);
        writeLine(header);
        writeLine(QString());
        append(startMessage);
        return std::nullopt;
    }
    try {
        // Opened before reading, so a name that cannot be a log (a folder) fails with the system's reason.
        file_ = os_.openForAppend(path_);
        const auto before = LogReader(os_, path_).reload();
        append(startMessage);
        return before ? before->text : QString();
    } catch (...) {
        close();
        throw;
    }
}

void EventLog::append(const QString& message) {
    writeLine(formatLogLine(clock_(), message));
}

void EventLog::close() {
    file_.reset();
}

void EventLog::reopen() {
    close();
    file_ = os_.openForAppend(path_);
}

void EventLog::empty() {
    close();
    file_ = os_.createForAppend(path_);
    writeLine(header);
    writeLine(QString());
}

void EventLog::closeAtExit() {
    try {
        append(closeMessage);
    } catch (...) {
        close();
        throw;
    }
    close();
}

void EventLog::writeLine(const QString& line) {
    if (!file_)
        file_ = os_.openForAppend(path_);
    try {
        // Line and line end in one write: with O_APPEND a line is never split by another writer.
        file_->append(text::toGbk(line + QStringLiteral("\r\n")));
    } catch (...) {
        close();
        throw;
    }
}

} // namespace tarvonel
