#include <gtest/gtest.h>

#include "app/Password.h"
#include "text/Gbk.h"

namespace tarvonel {
namespace {

struct TransformCase {
    const char* text;
    const char* stored;
};

class ChangPassVectors : public testing::TestWithParam<TransformCase> {};

TEST_P(ChangPassVectors, MatchTheStoredValues) {
    EXPECT_EQ(ChangPass(QString::fromUtf8(GetParam().text)), QString::fromLatin1(GetParam().stored));
}

// Worked by hand from the transform: piece i is (byte << (n mod 32)) * i * i, in hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChangPassVectors,
    testing::Values(TransformCase{"", ""},                // the empty password stores as empty
                    TransformCase{"abc", "03080C401BD8"}, // 0x61<<3, 0x62<<3*4, 0x63<<3*9
                    TransformCase{"a", "00C2"},           // one byte: 0x61 << 1
                    // "中" is D6 D0 in code page 936: two bytes, shift 2: 0x358, 0x340*4 = 0xD00
                    TransformCase{"中", "03580D00"},
                    // 32 bytes: the shift wraps to 0; the joined pieces are cut at 24 characters
                    TransformCase{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "004101040249041006590924"}));

TEST(ChangPass, EveryStepKeepsOnlyTheLow32Bits) {
    // 31 bytes of 0x7F: 0x7F << 31 keeps 0x80000000; times 4 wraps to 0, times 9 to 0x80000000 again.
    const QString text(31, QLatin1Char('\x7F'));
    ASSERT_EQ(text::toGbk(text).size(), 31);
    EXPECT_EQ(ChangPass(text), QStringLiteral("800000000000800000000000"));
}

TEST(StoredPassword, NewPasswordsAreStoredStrongAndStillMatch) {
    const QString stored = storedFormOf(QStringLiteral("看门 secret"));
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_NE(stored, storedFormOf(QStringLiteral("看门 secret"))); // salted
    EXPECT_TRUE(passwordMatches(QStringLiteral("看门 secret"), stored));
    EXPECT_FALSE(passwordMatches(QStringLiteral("看门 secret "), stored));
    EXPECT_FALSE(passwordMatches(QString(), stored));
}

TEST(StoredPassword, OldStoredValuesStillUnlock) {
    EXPECT_TRUE(passwordMatches("abc", "03080C401BD8"));
    EXPECT_FALSE(passwordMatches("abd", "03080C401BD8"));
    EXPECT_FALSE(passwordMatches("", "03080C401BD8"));
    // The empty stored value is the empty password.
    EXPECT_TRUE(passwordMatches("", ""));
    EXPECT_FALSE(passwordMatches("x", ""));
    // A strong form of the empty password works as well.
    EXPECT_TRUE(passwordMatches("", storedFormOf("")));
}

} // namespace
} // namespace tarvonel
