#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Os.h"

namespace tarvonel {

// The one handle on logo.txt. Each line is written with its own append as soon as it is logged,
// in code page 936 and ended by CR LF, so no line waits in a buffer.
class EventLog {
public:
    using Clock = std::function<QDateTime()>;

    static const QString header;       // "---tarvonel日志文档---"
    static const QString startMessage; // " 启动〖tarvonel〗。"
    static const QString closeMessage; // " 关闭〖tarvonel〗。"

    EventLog(platform::Os& os, QString path, Clock clock = &QDateTime::currentDateTime);

    // Opens the log at start and appends the start line. Returns the text the file held before
    // (for the log page, line ends as "\n") when it existed; a new file is created with the header
    // and an empty line first, and nothing is returned. Throws OsError when the file cannot be
    // opened, read or written; the log is then closed.
    std::optional<QString> openAtStart();

    // Appends LogLine + CR LF. Opens the file first when it is closed (never creating it).
    // Throws OsError on failure; the log is then closed and the line lost.
    void append(const QString& message);

    // Releases the file. Closing a closed log does nothing.
    void close();
    // Reopens an existing file for appending. Throws OsError.
    void reopen();
    // Creates the file anew with the header and an empty line, and leaves it open. Throws OsError.
    void empty();
    // The last step of the program: appends the close line and closes the log.
    void closeAtExit();

    bool isOpen() const { return file_ != nullptr; }
    const QString& path() const { return path_; }

private:
    void writeLine(const QString& line);

    platform::Os& os_;
    QString path_;
    Clock clock_;
    std::unique_ptr<platform::AppendFile> file_;
};

} // namespace tarvonel
