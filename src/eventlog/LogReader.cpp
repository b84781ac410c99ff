#include "eventlog/LogReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <zlib.h>

namespace tarvonel {

const QString LogReader::earlierLinesNote = QStringLiteral("……更早的日志行未显示，完整的日志在logo.txt中……");

namespace {

// Enough of the bytes before the old end to notice most rewrites without reading more: log
// lines carry their time, so a rewrite will not repeat them by chance.
constexpr qsizetype tailSize = 1024;
constexpr std::int64_t readPieceSize = 1024 * 1024;

[[noreturn]] void throwReadError(const QFile& file, const QString& path) {
    const int code = file.error() == QFileDevice::PermissionsError ? EACCES : EIO;
    throw OsError("read " + path.toStdString() + ": " + file.errorString().toStdString(), code);
}

// Up to `length` bytes from `from`; fewer when the file has become shorter meanwhile.
QByteArray readAt(QFile& file, std::int64_t from, std::int64_t length, const QString& path) {
    if (!file.seek(from))
        throwReadError(file, path);
    QByteArray bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        throwReadError(file, path);
    return bytes;
}

std::uint32_t extendChecksum(std::uint32_t checksum, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return checksum; // zlib answers 0 for a null buffer, whatever the checksum so far
    return static_cast<std::uint32_t>(
        crc32_z(checksum, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

// CRC-32 is linear: the checksum of B alone follows from those of A B and of A, and B's length.
std::uint32_t withoutPrefix(std::uint32_t whole, std::uint32_t prefix, std::int64_t restLength) {
    return whole ^ static_cast<std::uint32_t>(crc32_combine(prefix, 0, static_cast<z_off_t>(restLength)));
}

qsizetype lengthWithNewlines(const QString& text) {
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            ++pairs;
    }
    return text.size() - pairs;
}

} // namespace

LogReader::LogReader(platform::Os& os, QString path, std::int64_t shownBytes)
    : os_(os), path_(std::move(path)), shownBytes_(std::max<std::int64_t>(shownBytes, 1)) {}

std::optional<LogReader::Update> LogReader::reload(const OwnAppends& own) {
    const auto identity = os_.fileIdentity(path_);
    if (!identity) {
        reset();
        return std::nullopt;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!os_.fileIdentity(path_)) { // removed in between
            reset();
            return std::nullopt;
        }
        throwReadError(file, path_);
    }

    Update update;
    if (continuesLastRead(file, *identity, own) && identity->size - offset_ <= shownBytes_) {
        update = readGrowth(file, identity->size);
    } else {
        reset();
        update = readShownPart(file, identity->size);
    }
    // Read up to the size seen before reading; a change made while reading is checked next time.
    const auto after = os_.fileIdentity(path_);
    lastIdentityExact_ = after && after->unchangedSince(*identity) && offset_ == identity->size;
    lastIdentity_ = identity;
    update.earlierLinesHidden = shownStart_ > 0;
    return update;
}

void LogReader::reset() {
    lastIdentity_.reset();
    lastIdentityExact_ = false;
    shownStart_ = 0;
    offset_ = 0;
    shownChecksum_ = 0;
    tail_.clear();
    decoder_.resetState();
    pendingCarriageReturn_ = false;
}

std::optional<LogReader::ReadExtent> LogReader::lastRead() const {
    if (!lastIdentity_)
        return std::nullopt;
    return ReadExtent{*lastIdentity_, offset_};
}

bool LogReader::continuesLastRead(QFile& file, const platform::FileIdentity& identity, const OwnAppends& own) {
    if (!lastIdentity_ || !identity.sameFileAs(*lastIdentity_) || identity.size < offset_)
        return false;
    if (!tail_.isEmpty() && readAt(file, offset_ - tail_.size(), tail_.size(), path_) != tail_)
        return false;
    if (changeIsExplained(identity, own))
        return true;
    // Something else wrote to the file: only the whole shown part can tell an append from an edit.
    std::uint32_t checksum = 0;
    for (std::int64_t at = shownStart_; at < offset_; at += readPieceSize) {
        const QByteArray piece = readAt(file, at, std::min(readPieceSize, offset_ - at), path_);
        if (piece.isEmpty())
            return false;
        checksum = extendChecksum(checksum, piece);
    }
    return checksum == shownChecksum_;
}

bool LogReader::changeIsExplained(const platform::FileIdentity& identity, const OwnAppends& own) const {
    if (!lastIdentityExact_)
        return false;
    if (!own.after)
        return identity.unchangedSince(*lastIdentity_);
    return own.unbroken && own.before && own.before->unchangedSince(*lastIdentity_) &&
           identity.unchangedSince(*own.after);
}

LogReader::Update LogReader::readShownPart(QFile& file, std::int64_t size) {
    // One byte before the part, to see whether the part already begins a line.
    const std::int64_t from = std::max<std::int64_t>(0, size - shownBytes_ - 1);
    const QByteArray bytes = readAt(file, from, size - from, path_);
    qsizetype cut = 0;
    if (from > 0) {
        const qsizetype lineEnd = bytes.indexOf('\n');
        cut = lineEnd >= 0 ? lineEnd + 1 : 1;
    }
    const QByteArrayView shown = QByteArrayView(bytes).sliced(std::min(cut, bytes.size()));
    shownStart_ = from + (bytes.size() - shown.size());
    offset_ = from + bytes.size();
    shownChecksum_ = extendChecksum(0, shown);
    tail_ = shown.last(std::min(tailSize, shown.size())).toByteArray();
    return Update{true, withNewlines(decoder_.decode(shown)), false, 0};
}

LogReader::Update LogReader::readGrowth(QFile& file, std::int64_t size) {
    const QByteArray bytes = readAt(file, offset_, size - offset_, path_);
    offset_ += bytes.size();
    shownChecksum_ = extendChecksum(shownChecksum_, bytes);
    tail_ = bytes.size() >= tailSize ? bytes.right(tailSize) : (tail_ + bytes).right(tailSize);
    Update update{false, withNewlines(decoder_.decode(bytes)), false, 0};
    update.dropFromStart = keepToShownSize(file);
    return update;
}

qsizetype LogReader::keepToShownSize(QFile& file) {
    if (offset_ - shownStart_ <= shownBytes_ + shownBytes_ / 8)
        return 0;
    // The first line that begins inside the last shownBytes_ (a line longer than that is cut).
    const std::int64_t from = offset_ - shownBytes_;
    std::int64_t newStart = from;
    for (std::int64_t at = from - 1; at < offset_; at += readPieceSize) {
        const QByteArray piece = readAt(file, at, std::min(readPieceSize, offset_ - at), path_);
        const qsizetype lineEnd = piece.indexOf('\n');
        if (lineEnd >= 0) {
            newStart = at + lineEnd + 1;
            break;
        }
        if (piece.isEmpty())
            break;
    }
    const QByteArray dropped = readAt(file, shownStart_, newStart - shownStart_, path_);
    // Both ends of the dropped bytes begin lines, so they decode alone as they did within the stream.
    const qsizetype droppedCharacters = lengthWithNewlines(text::fromGbk(dropped));
    shownChecksum_ = withoutPrefix(shownChecksum_, extendChecksum(0, dropped), offset_ - newStart);
    shownStart_ = newStart;
    return droppedCharacters;
}

QString LogReader::withNewlines(QString text) {
    // A CR at the end of a read may be the first half of a CR LF whose LF is not written yet.
    if (pendingCarriageReturn_)
        text.prepend(u'\r');
    pendingCarriageReturn_ = text.endsWith(u'\r');
    if (pendingCarriageReturn_)
        text.chop(1);
    // In place and in one pass: QString::replace is several times slower on a whole 50 MB log.
    QChar* out = text.data();
    const QChar* end = out + text.size();
    for (const QChar* in = out; in != end; ++in) {
        if (*in == u'\r' && in + 1 != end && in[1] == u'\n')
            continue;
        *out++ = *in;
    }
    text.truncate(out - text.constData());
    return text;
}

} // namespace tarvonel
