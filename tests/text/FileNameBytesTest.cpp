#include "text/FileNameBytes.h"

#include <gtest/gtest.h>

#include <random>

#include "text/ShownName.h"

namespace tarvonel::text {
namespace {

// Whatever bytes the system gives come back byte for byte; UTF-8 reads as UTF-8.
TEST(FileNameBytes, EveryByteStringComesBackWhole) {
    EXPECT_EQ(fileNameFromBytes("/usr/bin/看门"), QStringLiteral("/usr/bin/看门"));
    const QString gbk = fileNameFromBytes("/opt/\xbf\xb4\xc3\xc5.bin");
    EXPECT_EQ(gbk.size(), 13);
    EXPECT_TRUE(isEscapedByteAt(gbk, 5));
    EXPECT_EQ(fileNameToBytes(gbk), QByteArray("/opt/\xbf\xb4\xc3\xc5.bin"));

    std::mt19937 random(936);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        for (int i = 0; i < 40; ++i)
            bytes.append(char(random() % 3 == 0 ? 0x80 + random() % 0x80 : random() % 0x100));
        ASSERT_EQ(fileNameToBytes(fileNameFromBytes(bytes)), bytes) << bytes.toHex().toStdString();
    }
    // Overlong forms and encoded surrogates are no UTF-8: kept as bytes, not read as characters.
    for (const QByteArray& bytes : {QByteArray("\xc0\xaf"), QByteArray("\xed\xa0\x80"), QByteArray("\xf4\x90\x80\x80")})
        EXPECT_EQ(fileNameToBytes(fileNameFromBytes(bytes)), bytes);
    EXPECT_TRUE(isEscapedByteAt(fileNameFromBytes("\xc0\xaf"), 0));
    // A character outside the basic plane whose low half looks like a kept byte is a character.
    EXPECT_FALSE(holdsEscapedBytes(fileNameFromBytes("\xf3\xb9\xa2\x84")));
}

// Shown: UTF-8 as it is, else code page 936 (part by part of the path), else \xHH for each byte.
TEST(FileNameBytes, ShownAsUtf8ElseCodePage936ElseEscapes) {
    const struct {
        QByteArray bytes;
        const char* shown;
    } cases[] = {
        {"/opt/看门.bin", "/opt/看门.bin"},
        {"/opt/\xbf\xb4\xc3\xc5.bin", "/opt/看门.bin"},
        {"/home/用户/\xbf\xb4\xc3\xc5", "/home/用户/看门"}, // a UTF-8 folder, a code page 936 file
        {"/opt/5\x80.bin", "/opt/5€.bin"},
        {"/opt/\x81\x40", "/opt/丂"},              // a trail byte below 0x80
        {"/opt/\xbf", "/opt/\\xbf"},               // a lead byte alone is no code page 936
        {"/opt/\xbf\x7f\n", "/opt/\\xbf\\x7f\\n"}, // nor a lead byte before DEL; controls escaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownName(fileNameFromBytes(c.bytes)).toStdString(), std::string(c.shown)) << c.shown;
}

} // namespace
} // namespace tarvonel::text
