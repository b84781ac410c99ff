/*
 * Runs trimBlanks over a table of UTF-16 inputs, each paired with the text that must be left, and
 * names the row when one fails.
 */
#include "text/TextTrim.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tarvonel::text {
namespace {

using namespace std::string_view_literals;

// The length is passed along because some inputs hold NUL characters; without it the conversion
// would stop at the first one.
QString fromUtf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), text.size());
}

struct TrimCase {
    const char* what;
    std::u16string_view input;
    std::u16string_view expected;
};

TEST(TrimBlanks, RemovesEveryCharacterUpToCode32AtBothEndsOnly) {
    // The sv suffix matters for the same reason: it takes the literal's full length, so "\0" at
    // either end stays part of the row.
    const TrimCase cases[] = {
        {"blanks", u"  C:\\a.exe  "sv, u"C:\\a.exe"sv},
        {"tab, CR, LF", u"\t\r\nname\r\n"sv, u"name"sv},
        {"NUL and other control characters", u"\0\x01\x1f path\x1f\0"sv, u"path"sv},
        {"inside is kept", u" a \t\0 b "sv, u"a \t\0 b"sv},
        {"only blanks", u" \t\0\r\n "sv, u""sv},
        {"empty", u""sv, u""sv},
        {"code 33 is kept", u"!x!"sv, u"!x!"sv},
        {"DEL is kept", u"\x7fx\x7f"sv, u"\x7fx\x7f"sv},
        {"wide and no-break spaces are kept", u"\u3000看门\u00a0"sv, u"\u3000看门\u00a0"sv},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(trimBlanks(fromUtf16(c.input)), fromUtf16(c.expected));
    }
}

} // namespace
} // namespace tarvonel::text
