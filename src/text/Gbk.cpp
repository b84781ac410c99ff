#include "text/Gbk.h"

#include <array>
#include <cstdint>

namespace tarvonel::text {

namespace {

struct BestFit {
    char16_t character;
    std::uint16_t bytes; // one byte below 0x100, else lead << 8 | trail
};

#include "text/CodePage936Table.inc"

constexpr char16_t defaultCharacter = u'?';

bool isLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xfe;
}

char16_t pairCharacter(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail == 0x7f || trail == 0xff)
        return defaultCharacter;
    const int column = trail - 0x40 - (trail > 0x7f ? 1 : 0);
    return pairCharacters[(lead - 0x81) * 190 + column];
}

char16_t singleCharacter(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte == 0x80)
        return euroByteCharacter;
    if (byte == 0xff)
        return byteFfCharacter;
    return defaultCharacter; // a lead byte with no trail
}

// What each UTF-16 unit is written as: 0 for '?', else one byte (below 0x100) or lead << 8 | trail.
// U+0000 is handled before the table is asked.
using EncodeTable = std::array<std::uint16_t, 0x10000>;

EncodeTable makeEncodeTable() {
    EncodeTable table{};
    for (unsigned byte = 1; byte < 0x100; ++byte) {
        if (!isLeadByte(static_cast<unsigned char>(byte)))
            table[singleCharacter(static_cast<unsigned char>(byte))] = static_cast<std::uint16_t>(byte);
    }
    for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
            const char16_t character =
                pairCharacter(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (trail != 0x7f && table[character] == 0)
                table[character] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
    }
    for (const BestFit& fit : bestFits)
        table[fit.character] = fit.bytes;
    return table;
}

const EncodeTable& encodeTable() {
    static const EncodeTable table = makeEncodeTable();
    return table;
}

} // namespace

QByteArray toGbk(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    const EncodeTable* table = nullptr;
    for (const QChar unit : text) {
        const char16_t character = unit.unicode();
        if (character < 0x80) {
            bytes.append(static_cast<char>(character));
            continue;
        }
        if (table == nullptr)
            table = &encodeTable();
        const std::uint16_t encoded = (*table)[character];
        if (encoded == 0)
            bytes.append(static_cast<char>(defaultCharacter));
        else if (encoded < 0x100)
            bytes.append(static_cast<char>(encoded));
        else
            bytes.append(static_cast<char>(encoded >> 8)).append(static_cast<char>(encoded & 0xff));
    }
    return bytes;
}

namespace {

// Appends the characters of `bytes`; with `holdLastLead`, a lead byte at the very end is not read
// but returned (0 when there is none).
unsigned char decodeInto(QString& text, QByteArrayView bytes, qsizetype from, bool holdLastLead) {
    const qsizetype size = bytes.size();
    for (qsizetype at = from; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (isLeadByte(byte) && at + 1 == size && holdLastLead)
            return byte;
        if (isLeadByte(byte) && at + 1 < size && bytes[at + 1] != '\0') {
            text.append(QChar(pairCharacter(byte, static_cast<unsigned char>(bytes[at + 1]))));
            ++at;
        } else {
            text.append(QChar(singleCharacter(byte)));
        }
    }
    return 0;
}

} // namespace

bool isCodePage936(QByteArrayView bytes) {
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (!isLeadByte(byte))
            continue;
        if (at + 1 == bytes.size())
            return false;
        const auto trail = static_cast<unsigned char>(bytes[++at]);
        if (pairCharacter(byte, trail) == defaultCharacter)
            return false;
    }
    return true;
}

QString fromGbk(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    decodeInto(text, bytes, 0, false);
    return text;
}

QString GbkDecoder::decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size() + 1);
    qsizetype from = 0;
    if (pendingLead_ != 0 && !bytes.isEmpty()) {
        if (bytes[0] != '\0') {
            text.append(QChar(pairCharacter(pendingLead_, static_cast<unsigned char>(bytes[0]))));
            from = 1;
        } else {
            text.append(QChar(defaultCharacter));
        }
        pendingLead_ = 0;
    }
    if (pendingLead_ == 0)
        pendingLead_ = decodeInto(text, bytes, from, true);
    return text;
}

} // namespace tarvonel::text
