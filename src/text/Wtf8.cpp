#include "text/Wtf8.h"

namespace tarvonel::text {

namespace {

void appendCodePoint(QByteArray& bytes, char32_t point) {
    if (point < 0x80) {
        bytes.append(char(point));
    } else if (point < 0x800) {
        bytes.append(char(0xc0 | point >> 6)).append(char(0x80 | (point & 0x3f)));
    } else if (point < 0x10000) {
        bytes.append(char(0xe0 | point >> 12))
            .append(char(0x80 | (point >> 6 & 0x3f)))
            .append(char(0x80 | (point & 0x3f)));
    } else {
        bytes.append(char(0xf0 | point >> 18))
            .append(char(0x80 | (point >> 12 & 0x3f)))
            .append(char(0x80 | (point >> 6 & 0x3f)))
            .append(char(0x80 | (point & 0x3f)));
    }
}

void appendUnits(QString& text, char32_t point) {
    if (point < 0x10000) {
        text.append(QChar(char16_t(point)));
    } else {
        text.append(QChar::highSurrogate(point)).append(QChar::lowSurrogate(point));
    }
}

} // namespace

QByteArray toWtf8(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            appendCodePoint(bytes, QChar::surrogateToUcs4(unit, text[at + 1]));
            ++at;
        } else {
            appendCodePoint(bytes, unit.unicode());
        }
    }
    return bytes;
}

QString fromWtf8(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const int length = lead < 0x80                   ? 1
                           : lead >= 0xc2 && lead < 0xe0 ? 2
                           : lead >= 0xe0 && lead < 0xf0 ? 3
                           : lead >= 0xf0 && lead < 0xf5 ? 4
                                                         : 0;
        char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool whole = length > 0 && at + length <= size;
        for (int i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            whole = (next & 0xc0) == 0x80;
            point = point << 6 | (next & 0x3f);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || point < smallest[length] || point > 0x10ffff) {
            text.append(QChar(QChar::ReplacementCharacter));
            ++at;
            continue;
        }
        appendUnits(text, point);
        at += length;
    }
    return text;
}

} // namespace tarvonel::text
