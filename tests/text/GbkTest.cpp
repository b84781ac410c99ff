#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QList>

#include <ostream>
// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::text {
namespace {

// The published table's records (tests/text/data/bestfit936.txt): what each listed single byte and
// two-byte sequence reads as, and what each listed UTF-16 unit is written as.
struct PublishedTable {
    QHash<int, char16_t> singles;
    QHash<int, char16_t> pairs; // lead << 8 | trail
    QHash<char16_t, QByteArray> written;
};

const PublishedTable& publishedTable() {
    static const PublishedTable table = [] {
        PublishedTable result;
        QFile file(QStringLiteral(TARVONEL_CP936_TABLE));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QByteArray section;
        int lead = 0x80;
        for (QByteArray line : file.readAll().split('\n')) {
            line = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).simplified();
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split(' ');
            if (!fields[0].startsWith("0x")) {
                section = fields[0];
                if (section == "DBCSTABLE")
                    ++lead; // the tables come in the order of their lead bytes
                continue;
            }
            const int key = fields[0].toInt(nullptr, 16);
            const int value = fields[1].toInt(nullptr, 16);
            if (section == "MBTABLE") {
                result.singles.insert(key, char16_t(value));
            } else if (section == "DBCSTABLE") {
                result.pairs.insert(lead << 8 | key, char16_t(value));
            } else if (section == "WCTABLE") {
                QByteArray bytes;
                if (value > 0xff)
                    bytes.append(char(value >> 8));
                bytes.append(char(value & 0xff));
                result.written.insert(char16_t(key), bytes);
            }
        }
        return result;
    }();
    return table;
}

QString expectedSingle(int byte) {
    return QString(QChar(publishedTable().singles.value(byte, u'?')));
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

QString units(const QString& text) {
    QStringList result;
    for (QChar c : text)
        result.append(QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
    return result.join(u' ');
}

TEST(CodePage936Table, TheTableIsThere) {
    // 128 + 0x80 + 0xff; 126 lead bytes of 190 trail bytes; 24,482 units written as something.
    EXPECT_EQ(publishedTable().singles.size(), 130);
    EXPECT_EQ(publishedTable().pairs.size(), 126 * 190);
    EXPECT_EQ(publishedTable().written.size(), 24482);
}

// Every one-byte sequence and every lead byte with every trail byte 0x40-0xfe (the 24,322
// sequences the table is about), plus the trail bytes below 0x40 and 0xff, which the system reads
// as one '?' with their lead byte (all but NUL, which ends the pair).
TEST(CodePage936Table, EveryOneAndTwoByteSequenceReadsAsTheSystemReadsIt) {
    int checked = 0;
    QStringList wrong;
    for (int byte = 0; byte < 0x100; ++byte) {
        const QString expected = expectedSingle(byte);
        const QString read = fromGbk(QByteArray(1, char(byte)));
        ++checked;
        if (read != expected)
            wrong.append(QStringLiteral("%1: %2 not %3").arg(byte, 2, 16).arg(units(read), units(expected)));
    }
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0; trail <= 0xff; ++trail) {
            const QByteArray bytes = QByteArray().append(char(lead)).append(char(trail));
            const QString expected = trail == 0 ? QStringLiteral("?") + QChar(u'\0')
                                                : QString(QChar(publishedTable().pairs.value(lead << 8 | trail, u'?')));
            const QString read = fromGbk(bytes);
            ++checked;
            if (read != expected && wrong.size() < 20)
                wrong.append(QStringLiteral("%1: %2 not %3").arg(hex(bytes), units(read), units(expected)));
        }
    }
    EXPECT_EQ(checked, 256 + 126 * 256);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Every UTF-16 unit, alone: the table's bytes (round trip or best fit), else '?'.
TEST(CodePage936Table, EveryUnitIsWrittenAsTheSystemWritesIt) {
    QStringList wrong;
    for (int unit = 0; unit <= 0xffff; ++unit) {
        const QByteArray expected = publishedTable().written.value(char16_t(unit), QByteArrayLiteral("?"));
        const QByteArray written = toGbk(QString(QChar(char16_t(unit))));
        if (written != expected && wrong.size() < 20)
            wrong.append(QStringLiteral("U+%1: %2 not %3").arg(unit, 4, 16).arg(hex(written), hex(expected)));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

// Whatever code page 936 can hold comes back as the same bytes.
TEST(CodePage936Table, EveryCharacterItHoldsIsWrittenBackAsTheSameBytes) {
    QByteArray all;
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte < 0x81 || byte > 0xfe)
            all.append(char(byte));
    }
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            if (trail != 0x7f)
                all.append(char(lead)).append(char(trail));
        }
    }
    EXPECT_TRUE(toGbk(fromGbk(all)) == all);
}

struct Sequence {
    const char* hex;
    const char16_t* text;
};

class CodePage936Sequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(CodePage936Sequences, ReadAsTheSystemReadsThem) {
    EXPECT_EQ(units(fromGbk(QByteArray::fromHex(GetParam().hex))), units(QString::fromUtf16(GetParam().text)));
}

const Sequence sequences[] = {
    {"35 80", u"5€"},         {"ff", u"\uf8f5"},    {"bf b4 c3", u"看?"}, // a lead byte at the end
    {"bf 7f 41", u"?A"},                            // DEL is no trail byte, yet goes with the lead byte
    {"bf 0a 41", u"?A"},                            // so does a line feed
    {"81 40 81 40", u"丂丂"}, {"a2 e3", u"\ue76c"}, // not the euro sign
    {"84 31 a4 37", u"??"},                         // never four bytes
};
INSTANTIATE_TEST_SUITE_P(Texts, CodePage936Sequences, ::testing::ValuesIn(sequences));

// NUL is never a trail byte: it stays, and ends the value it is in.
TEST(CodePage936Nul, ANulAfterALeadByteStays) {
    EXPECT_EQ(units(fromGbk(QByteArray::fromHex("bf0041"))), units(QStringLiteral("?") + QChar(u'\0') + u'A'));
}

struct KnownBytes {
    const char16_t* text;
    const char* hex; // what the system stores for the same text
};

class CodePage936Writes : public ::testing::TestWithParam<KnownBytes> {};

TEST_P(CodePage936Writes, WritesTheSystemsBytes) {
    EXPECT_EQ(hex(toGbk(QString::fromUtf16(GetParam().text))), hex(QByteArray::fromHex(GetParam().hex)));
}

const KnownBytes knownBytes[] = {
    {u"中", "d6d0"},
    {u"看门程序", "bfb4c3c5b3ccd0f2"},
    {u"〖〗。！", "a1bca1bda1a3a3a1"},
    {u"C:\\Tools\\a.exe", "433a5c546f6f6c735c612e657865"},
    {u"5€", "3580"},           // the euro sign is one byte
    {u"\u00a6\u00b2", "7c32"}, // best fits
    {u"😀", "3f3f"},            // '?' for each unit
    {u"\xd800"
     u"a",
     "3f61"}, // a lone surrogate
    {u"", ""},
};
INSTANTIATE_TEST_SUITE_P(Texts, CodePage936Writes, ::testing::ValuesIn(knownBytes));

} // namespace
} // namespace tarvonel::text
