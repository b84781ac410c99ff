#include "eventlog/LogReader.h"

#include <QFile>

#include <cerrno>

namespace tarvonel {

namespace {

// Enough of the bytes before the old end to tell a grown file from one rewritten past that point:
// log lines carry their time, so a rewrite will not repeat them by chance.
constexpr qsizetype tailSize = 1024;

[[noreturn]] void throwReadError(const QFile& file, const QString& path) {
    const int code = file.error() == QFileDevice::PermissionsError ? EACCES : EIO;
    throw OsError("read " + path.toStdString() + ": " + file.errorString().toStdString(), code);
}

} // namespace

LogReader::LogReader(platform::Os& os, QString path) : os_(os), path_(std::move(path)), decoder_("GB18030") {}

std::optional<LogReader::Update> LogReader::reload() {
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

    const bool continues = continuesLastRead(file, *identity);
    if (!continues)
        reset();
    if (!file.seek(offset_))
        throwReadError(file, path_);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwReadError(file, path_);

    offset_ += bytes.size();
    tail_ = bytes.size() >= tailSize ? bytes.right(tailSize) : (tail_ + bytes).right(tailSize);
    lastIdentity_ = identity;
    return Update{!continues, withNewlines(decoder_.decode(bytes))};
}

void LogReader::reset() {
    lastIdentity_.reset();
    offset_ = 0;
    tail_.clear();
    decoder_.resetState();
    pendingCarriageReturn_ = false;
}

bool LogReader::continuesLastRead(QFile& file, const platform::FileIdentity& identity) {
    if (!lastIdentity_ || !identity.sameFileAs(*lastIdentity_) || identity.size < offset_)
        return false;
    if (tail_.isEmpty())
        return true;
    return file.seek(offset_ - tail_.size()) && file.read(tail_.size()) == tail_;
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
