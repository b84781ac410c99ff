#include "text/FileNameBytes.h"

namespace tarvonel::text {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when there is none.
qsizetype validSequenceAt(QByteArrayView bytes, qsizetype at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        point = point << 6 | (next & 0x3f);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xd800 && point <= 0xdfff;
    return overlong || surrogate || point > 0x10ffff ? 0 : length;
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes) {
    QString name;
    qsizetype runStart = 0; // the valid UTF-8 not yet appended starts here
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = validSequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        if (name.isEmpty())
            name.reserve(bytes.size());
        name.append(QString::fromUtf8(bytes.sliced(runStart, at - runStart)));
        name.append(QChar(char16_t(0xdc00 + static_cast<unsigned char>(bytes[at]))));
        runStart = ++at;
    }
    if (runStart == 0)
        return QString::fromUtf8(bytes); // the common case: all of it UTF-8
    name.append(QString::fromUtf8(bytes.sliced(runStart)));
    return name;
}

bool holdsEscapedBytes(QStringView name) {
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (isEscapedByteAt(name, at))
            return true;
    }
    return false;
}

QByteArray fileNameToBytes(QStringView name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !isEscapedByteAt(name, at))
            continue;
        bytes.append(name.sliced(start, at - start).toUtf8());
        if (at < name.size())
            bytes.append(char(name[at].unicode() - 0xdc00));
        start = at + 1;
    }
    return bytes;
}

} // namespace tarvonel::text
