/*
 * Checks toGbk and fromGbk against fixed bytes and against each other. A table of text and hex
 * pairs is run in both directions, then characters that need four bytes are sent through, first
 * alone and then in the middle of ordinary Chinese text.
 */
#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <ostream>
// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::text {
namespace {

struct KnownBytes {
    const char* utf8;
    const char* hex; // what the Windows version stores for the same text
};

class GbkKnownBytes : public ::testing::TestWithParam<KnownBytes> {};

TEST_P(GbkKnownBytes, WritesCodePage936AndReadsItBack) {
    const QString text = QString::fromUtf8(GetParam().utf8);
    const QByteArray bytes = QByteArray::fromHex(GetParam().hex);

    // Compared as spaced hex, so a failure shows which byte differs: 中 must give "d6 d0".
    EXPECT_EQ(toGbk(text).toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
    EXPECT_EQ(fromGbk(bytes).toStdString(), text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Texts, GbkKnownBytes,
                         ::testing::Values(KnownBytes{"中", "d6d0"}, KnownBytes{"看门程序", "bfb4c3c5b3ccd0f2"},
                                           KnownBytes{"〖〗。！", "a1bca1bda1a3a3a1"},
                                           KnownBytes{"进程 PID=42", "bdf8b3cc205049443d3432"},
                                           KnownBytes{"C:\\Tools\\a.exe", "433a5c546f6f6c735c612e657865"},
                                           KnownBytes{"", ""}));

// Characters GBK lacks take four bytes in GB18030 instead of turning into question marks.
TEST(GbkOutside, CharacterOutsideGbkSurvivesTheRoundTrip) {
    struct Case {
        const char* utf8;
        const char* hex;
    };
    for (const Case& c : {Case{"😀", "9439fc36"}, Case{"𠀀", "95328236"}}) {
        SCOPED_TRACE(c.utf8);
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(toGbk(text).toHex().toStdString(), c.hex);
        EXPECT_EQ(fromGbk(toGbk(text)), text);
    }

    const QString mixed = QString::fromUtf8("日志〖😀〗完成！");
    const QByteArray stored = toGbk(mixed);
    // A '?' (0x3f) can only come from a lost character here: double-byte codes have second bytes
    // from 0x40 up, and four-byte codes have digits, 0x30 to 0x39, in second and fourth place.
    EXPECT_FALSE(stored.contains('?'));
    EXPECT_EQ(fromGbk(stored).toStdString(), mixed.toStdString());
}

} // namespace
} // namespace tarvonel::text
