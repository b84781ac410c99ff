/*
 * Checks process ids in both directions, number to hex text and back, then the text that parsing
 * must turn down with nullopt.
 */
#include "processes/ProcessId.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stay in QString's global
// namespace.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel {
namespace {

TEST(ProcessId, IsWrittenInUpperCaseHexWithAtLeastFourDigitsAndReadsBack) {
    // 1234 is 4*256 + 13*16 + 2, hence "04D2" after padding.
    const struct {
        std::uint32_t id;
        const char* text;
    } cases[] = {
        {0, "0000"},
        {4, "0004"},
        {1234, "04D2"},
        {0xABCDE, "ABCDE"},
        {0x7FFFFFFF, "7FFFFFFF"},
        {0x80000000, "80000000"},
        {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatProcessId(c.id), QString::fromLatin1(c.text));
        EXPECT_EQ(parseProcessId(QString::fromLatin1(c.text)), c.id);
    }
    EXPECT_EQ(parseProcessId(QStringLiteral("04d2")), 1234u) << "lower case reads too";
}

TEST(ProcessId, TextThatIsNoIdIsRefused) {
    // "1FFFFFFFF" needs 33 bits; the last entry holds non-ASCII digits, hence fromUtf8 below.
    for (const char* text : {"", "xyz", "1FFFFFFFF", "-1", "+4", "0x10", " 0004", "0004 ", "04D2G", "١٢"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseProcessId(QString::fromUtf8(text)), std::nullopt);
    }
}

} // namespace
} // namespace tarvonel
