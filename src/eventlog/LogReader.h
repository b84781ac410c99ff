#pragma once

#include <QString>
#include <QStringDecoder>

#include <optional>

#include "platform/Os.h"

class QFile;

namespace tarvonel {

// Reads logo.txt for the log page. When the file is the same file as at the last reload and has
// only grown, just the new bytes are read; otherwise the whole file. Line ends come back as "\n".
class LogReader {
public:
    struct Update {
        bool wholeFile = true; // true: `text` replaces what is shown; false: `text` is appended
        QString text;
    };

    LogReader(platform::Os& os, QString path);

    // Nothing when the file does not exist (the page then stays empty). Throws OsError when the
    // file exists but cannot be read.
    std::optional<Update> reload();
    // Forget what was read: the next reload reads the whole file.
    void reset();

private:
    // True when `file` is the file of the last reload, not shrunk, with the bytes before the old end unchanged.
    bool continuesLastRead(QFile& file, const platform::FileIdentity& identity);
    // CR LF to "\n", keeping a CR that ends the read until the next read shows whether an LF follows.
    QString withNewlines(QString text);

    platform::Os& os_;
    QString path_;
    std::optional<platform::FileIdentity> lastIdentity_;
    std::int64_t offset_ = 0;
    QByteArray tail_; // the last bytes read, to notice a file rewritten to the same or a larger size
    QStringDecoder decoder_;
    bool pendingCarriageReturn_ = false;
};

} // namespace tarvonel
