#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "platform/Os.h"
#include "text/Gbk.h"

class QFile;

namespace tarvonel {

// What the program itself appended to the log since the reader last looked, as the event log
// records it: the file just before the first of those lines and just after the last.
struct OwnAppends {
    std::optional<platform::FileIdentity> before;
    std::optional<platform::FileIdentity> after; // nothing: no line was appended
    bool unbroken = true; // each line began where the one before ended, and every write was whole
};

// Reads logo.txt for the log page: only its last part, about `shownBytes` cut at whole lines,
// so a log of any size is shown in bounded memory and time. When the file is the same file as
// at the last reload and has only grown, just the new bytes are read; otherwise the shown part
// is read again. Line ends come back as "\n".
class LogReader {
public:
    // About 5,500 lines: more than anyone scrolls through, little enough that the page's text
    // document stays within a few megabytes and a start with a log of any size reads it at once.
    static constexpr std::int64_t defaultShownBytes = 256 * 1024;
    // The first line of a page that does not show the whole log.
    static const QString earlierLinesNote;

    struct Update {
        bool wholeFile = true; // true: `text` replaces what is shown; false: `text` is appended
        QString text;
        // The file holds lines before the shown ones (the page then begins with the note).
        bool earlierLinesHidden = false;
        // Appended updates: characters to take off the start of the shown lines first, so the
        // page keeps to its size.
        qsizetype dropFromStart = 0;
    };

    LogReader(platform::Os& os, QString path, std::int64_t shownBytes = defaultShownBytes);

    // Nothing when the file does not exist (the page then stays empty). Throws OsError when the
    // file exists but cannot be read. `own` tells which changes were the program's own lines;
    // any other change is checked against what was read before it is trusted.
    std::optional<Update> reload(const OwnAppends& own = {});
    // Forget what was read: the next reload reads the shown part again.
    void reset();

    // The file as of the last reload and how far that reload read it; nothing before one.
    struct ReadExtent {
        platform::FileIdentity identity;
        std::int64_t end = 0;
    };
    std::optional<ReadExtent> lastRead() const;

private:
    // True when the file is the one of the last reload, grown or not, with the bytes read then unchanged.
    bool continuesLastRead(QFile& file, const platform::FileIdentity& identity, const OwnAppends& own);
    bool changeIsExplained(const platform::FileIdentity& identity, const OwnAppends& own) const;
    Update readShownPart(QFile& file, std::int64_t size);
    Update readGrowth(QFile& file, std::int64_t size);
    // After growing past its size (with some slack, so this runs seldom), the shown part starts
    // at a later line; returns how many characters of the page that takes away.
    qsizetype keepToShownSize(QFile& file);
    // CR LF to "\n", keeping a CR that ends the read until the next read shows whether an LF follows.
    QString withNewlines(QString text);

    platform::Os& os_;
    QString path_;
    std::int64_t shownBytes_;
    // The file as it was at the last reload, and whether nothing changed while it was read.
    std::optional<platform::FileIdentity> lastIdentity_;
    bool lastIdentityExact_ = false;
    std::int64_t shownStart_ = 0;     // where the shown part begins in the file
    std::int64_t offset_ = 0;         // where the last reload stopped reading
    std::uint32_t shownChecksum_ = 0; // CRC-32 of the bytes from shownStart_ to offset_
    // The last bytes read, to notice a file rewritten near its end cheaply.
    QByteArray tail_;
    text::GbkDecoder decoder_;
    bool pendingCarriageReturn_ = false;
};

} // namespace tarvonel
