#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "eventlog/LogReader.h"
#include "platform/Os.h"

namespace tarvonel {

// The one handle on logo.txt. Each line is written with its own append as soon as it is logged,
// in code page 936 and ended by CR LF, so no line waits in a buffer.
class EventLog {
public:
    using Clock = std::function<QDateTime()>;
    // Told when lines stop reaching the file (false) and when they reach it again (true).
    using WritableChanged = std::function<void(bool writable)>;

    static const QString header;       // "---tarvonel日志文档---"
    static const QString startMessage; // " 启动〖tarvonel〗。"
    static const QString closeMessage; // " 关闭〖tarvonel〗。"

    EventLog(platform::Os& os, QString path, Clock clock = &QDateTime::currentDateTime);

    // Opens the log at start and appends the start line. When the file existed, `reader` first
    // reads what it held (the part the log page shows) and that is returned; a new file is
    // created with the header and an empty line, and nothing is returned. Throws OsError when the
    // file cannot be created or read; a start line that cannot be written is lost alone, as any line.
    std::optional<LogReader::Update> openAtStart(LogReader& reader);
    // The same with a reader of its own, returning the text the page would show (line ends as "\n").
    std::optional<QString> openAtStart();

    // Appends LogLine + CR LF to the file the path names now: when that is another file than the
    // open one (renamed over), the log reopens it, and an empty one first gets the header and an
    // empty line; a missing file is created anew with them. A line that cannot be written is lost
    // alone: the log is closed, false comes back, and the change is told once through the
    // WritableChanged callback. Never throws for a refused write.
    bool append(const QString& message);

    // Releases the file. Closing a closed log does nothing.
    void close();
    // Reopens an existing file for appending; never creates it. Throws OsError.
    void reopen();
    // Creates the file anew with the header and an empty line, and leaves it open. Throws OsError.
    void empty();
    // The last step of the program: appends the close line and closes the log. Throws OsError.
    void closeAtExit();

    void onWritableChanged(WritableChanged callback) { writableChanged_ = std::move(callback); }
    // False from a refused line until a line is written again.
    bool isWritable() const { return writable_; }
    // The program's own lines since the last call, so the log page's reader can trust them unread.
    OwnAppends takeOwnAppends() { return std::exchange(ownAppends_, {}); }

    bool isOpen() const { return file_ != nullptr; }
    const QString& path() const { return path_; }

private:
    // Creates the file anew, or empties it, with the header and an empty line. Throws OsError.
    void createWithHeader();
    // Follows the path, then appends the line. Throws OsError.
    void writeLine(const QString& line);
    // Makes the open file the one the path names, creating it when it is missing. Throws OsError.
    void followPath();
    void appendToOpenFile(const QString& line);
    void noteOwnAppend(const std::optional<platform::FileIdentity>& before,
                       const std::optional<platform::FileIdentity>& after, qsizetype length);
    void setWritable(bool writable);

    platform::Os& os_;
    QString path_;
    Clock clock_;
    std::unique_ptr<platform::AppendFile> file_;
    bool writable_ = true;
    WritableChanged writableChanged_;
    OwnAppends ownAppends_;
};

} // namespace tarvonel
