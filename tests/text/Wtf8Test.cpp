#include "text/Wtf8.h"

#include <gtest/gtest.h>

#include <random>

namespace tarvonel::text {
namespace {

TEST(Wtf8, EveryUnitComesBackLoneSurrogatesIncluded) {
    const QString lone = QString(QChar(u'\xdc00')) + u'a' + QChar(u'\xd800');
    EXPECT_EQ(toWtf8(lone), QByteArray("\xed\xb0\x80"
                                       "a"
                                       "\xed\xa0\x80"));
    EXPECT_EQ(fromWtf8(toWtf8(lone)), lone);
    EXPECT_EQ(toWtf8(QStringLiteral("看€😀")), QStringLiteral("看€😀").toUtf8()); // UTF-8 where it can be

    std::mt19937 random(936);
    for (int round = 0; round < 200; ++round) {
        QString units;
        for (int i = 0; i < 64; ++i)
            units.append(QChar(char16_t(random() % 4 == 0 ? 0xd800 + random() % 0x800 : random() % 0x10000)));
        ASSERT_EQ(fromWtf8(toWtf8(units)), units) << round;
    }
}

// ASCII bytes are the ASCII characters: the line parsing of a settings file works on them.
TEST(Wtf8, OnlyAsciiUsesBytesBelow0x80AndForeignBytesReadAsReplacement) {
    for (const QByteArray& bytes : {toWtf8(QStringLiteral("薦腫€")), toWtf8(QString(QChar(u'\xd83d')))})
        for (char byte : bytes)
            EXPECT_GE(static_cast<unsigned char>(byte), 0x80);
    EXPECT_EQ(fromWtf8(QByteArray("a\xff\xc0\x80"
                                  "b")),
              QStringLiteral("a\ufffd\ufffd\ufffdb"));
}

} // namespace
} // namespace tarvonel::text
