/*
 * Checks how INI text held in memory is parsed, queried and edited, byte for byte. Tests build an
 * IniFile from literal bytes, read values through its typed readers and compare its contents with
 * the exact bytes expected, so a wrong value and a disturbed neighbouring line both show up. Two
 * tables drive the value forms and the line splitting; the remaining tests cover encodings,
 * writing, duplicates, numbered keys and large or random input. Writes are visible to later reads
 * of the same object, so the order of calls within a test matters.
 */
#include "app/IniFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string_view>

#include "text/Gbk.h"

namespace tarvonel {
namespace {

using namespace std::string_view_literals;

// Expected bytes with Chinese text are built through this, because a file without a byte-order
// mark is read as code page 936.
QByteArray gbk(const QString& text) {
    return text::toGbk(text);
}

// Keeps NUL bytes that a C string would end at.
QByteArray bytesOf(std::string_view bytes) {
    // The length comes from the view, so "\0\n\0"sv gives three bytes.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// ---- value forms --------------------------------------------------------------------------------

struct ValueCase {
    // Being a C string, this cannot hold a NUL; values with one have their own test below.
    const char* raw;             // bytes after "v=" in the file
    const char* string;          // what readString gives
    std::optional<int> integer;  // nothing: the default
    std::optional<bool> boolean; // nothing: the default
};

// GoogleTest finds this overload through the namespace of the type and shows the raw text of a
// failing case instead of a dump of the struct.
void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << '"' << c.raw << '"';
}

class IniValueForms : public testing::TestWithParam<ValueCase> {};

TEST_P(IniValueForms, ReadAsStringIntegerAndBoolean) {
    const ValueCase& c = GetParam();
    const IniFile file(QByteArray("[S]\r\nv=") + c.raw + "\r\n");
    EXPECT_EQ(file.readString("S", "v", "default"), QString::fromLatin1(c.string));
    // No case in the table has the value 77, so a 77 can only be the default.
    EXPECT_EQ(file.readInteger("S", "v", 77), c.integer.value_or(77));
    // Both defaults, so that "gives the default" and "reads as false" are told apart.
    EXPECT_EQ(file.readBool("S", "v", false), c.boolean.value_or(false));
    EXPECT_EQ(file.readBool("S", "v", true), c.boolean.value_or(true));
}

// Integers may be decimal or hexadecimal with "0x" or "$", and a boolean is true for any integer
// but zero. Hexadecimal covers 32 bits: "$FFFFFFFF" wraps to -1, "$000000010" is still 16 because
// leading zeros do not count, and "$100000000" needs a 33rd bit and gives the default. Decimal
// stops at the limits of int, so "2147483648" gives the default too. Blanks around the value go
// first, then one pair of equal quotes; blanks inside the quotes stay, and a lone or mixed quote
// is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Table, IniValueForms,
    testing::Values(
        ValueCase{"word", "word", std::nullopt, std::nullopt}, ValueCase{"2", "2", 2, true},
        ValueCase{"0", "0", 0, false}, ValueCase{"0x10", "0x10", 16, true}, ValueCase{"0X1f", "0X1f", 31, true},
        ValueCase{"$10", "$10", 16, true}, ValueCase{"$FFFFFFFF", "$FFFFFFFF", -1, true},
        ValueCase{"-$10", "-$10", -16, true}, ValueCase{"$000000010", "$000000010", 16, true},
        ValueCase{"$100000000", "$100000000", std::nullopt, std::nullopt},
        ValueCase{"0x", "0x", std::nullopt, std::nullopt}, ValueCase{"+7", "+7", 7, true},
        ValueCase{"-2147483648", "-2147483648", INT_MIN, true}, ValueCase{"2147483647", "2147483647", INT_MAX, true},
        ValueCase{"2147483648", "2147483648", std::nullopt, std::nullopt},
        ValueCase{"12abc", "12abc", std::nullopt, std::nullopt}, ValueCase{"1 2", "1 2", std::nullopt, std::nullopt},
        ValueCase{"-", "-", std::nullopt, std::nullopt}, ValueCase{" \t 42 \t ", "42", 42, true},
        ValueCase{"\"5\"", "5", 5, true}, ValueCase{"  \"  quoted  \"  ", "  quoted  ", std::nullopt, std::nullopt},
        ValueCase{"'single'", "single", std::nullopt, std::nullopt},
        ValueCase{"\"mixed'", "\"mixed'", std::nullopt, std::nullopt},
        ValueCase{"\"", "\"", std::nullopt, std::nullopt}, ValueCase{"\"\"", "", std::nullopt, std::nullopt},
        ValueCase{"", "", std::nullopt, std::nullopt}, ValueCase{"a=b", "a=b", std::nullopt, std::nullopt}));

TEST(IniFileRead, EmptyValueIsNotTheDefaultButAMissingKeyIs) {
    // The three lines differ in what follows the key: nothing, blanks alone, and no "=" at all.
    // The last is not a key, so it reads like a missing one.
    const IniFile file(QByteArray("[S]\r\nempty=\r\nblank=   \r\nnoEquals\r\n"));
    EXPECT_EQ(file.readValue("S", "empty"), QString());
    EXPECT_EQ(file.readString("S", "empty", "default"), QString());
    EXPECT_EQ(file.readString("S", "blank", "default"), QString());
    EXPECT_EQ(file.readValue("S", "missing"), std::nullopt);
    EXPECT_EQ(file.readString("S", "missing", "default"), "default");
    EXPECT_EQ(file.readString("S", "noEquals", "default"), "default");
    EXPECT_EQ(file.readString("Other", "empty", "default"), "default");
}

TEST(IniFileRead, NamesMatchWithoutCaseAndSurroundingBlanks) {
    IniFile file(QByteArray("  [ cOnTrOl ]  \r\n\t aPpNuM \t=  5 \r\n"));
    EXPECT_EQ(file.readInteger("Control", "AppNum", 0), 5);
    // The name asked for is trimmed as well, not just the one in the file.
    EXPECT_EQ(file.readInteger(" CONTROL ", "appnum", 0), 5);
    // A write replaces everything after the "=", so the blanks around the 5 disappear while the
    // blank and the tab before the "=" stay.
    file.writeInteger("control", "APPNUM", 6);
    // The line keeps the file's own spelling of the key.
    EXPECT_EQ(file.contents(), QByteArray("  [ cOnTrOl ]  \r\n\t aPpNuM \t=6\r\n"));
}

// ---- lines and section names --------------------------------------------------------------------

struct LineCase {
    // Held as a QByteArray, since some cases are code page 936 bytes made by gbk().
    QByteArray bytes;
    const char* section;
    const char* key;
    std::optional<QString> value; // nothing: the key is not found
};

// The bytes are printed in hexadecimal because bare carriage returns would garble the test output.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.bytes.toHex().constData() << " " << c.section << "/" << c.key;
}

class IniLines : public testing::TestWithParam<LineCase> {};

TEST_P(IniLines, LinesEndAtAnyLineBreakAndSectionsRunToTheLastBracket) {
    const LineCase& c = GetParam();
    const IniFile file(c.bytes);
    EXPECT_EQ(file.readValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value);
    // Reading must leave the bytes as they were, whichever line breaks they use.
    EXPECT_EQ(file.contents(), c.bytes);
}

// Keys before the first section belong to none, so "k=0" is passed over for the k in [A]. Blanks
// around a section name are trimmed, which turns "[ App]x]" into "App]x". In "[A\r]" the CR ends
// the line before the bracket, so no section opens and k is not found.
INSTANTIATE_TEST_SUITE_P(Table, IniLines,
                         testing::Values(
                             // A CR alone ends a line, as LF and CR LF do.
                             LineCase{"[A]\rk=1\rj=2\r", "A", "k", "1"}, LineCase{"[A]\rk=1\rj=2\r", "A", "j", "2"},
                             LineCase{"[A]\rk=in\rside=x", "A", "k", "in"},
                             LineCase{"[A]\rk=in\rside=x", "A", "side", "x"}, LineCase{"k=0\r[A]\rk=2", "A", "k", "2"},
                             LineCase{"[A]\n\rk=1\n\r", "A", "k", "1"}, LineCase{"[A]\r\n\r\r\nk=1", "A", "k", "1"},
                             LineCase{"[A]\rk=1\r[B]\rk=2\r", "B", "k", "2"},
                             // The name runs to the last ']' of the line.
                             LineCase{"[ App]x]\r\nk=1\r\n", "App]x", "k", "1"},
                             LineCase{"[ App]x]\r\nk=1\r\n", "App", "k", {}},
                             LineCase{"[A]]\r\nk=1\r\n", "A]", "k", "1"}, LineCase{"[A]x\r\nk=1\r\n", "A", "k", "1"},
                             LineCase{"[A] ; b] c\r\nk=1\r\n", "A] ; b", "k", "1"},
                             LineCase{"[A\r\nk=1\r\n", "A", "k", {}}, LineCase{"[A\r]\r\nk=1\r\n", "A", "k", {}},
                             // 薦 is CB 5D: its trail byte is no bracket, before or after the real one.
                             LineCase{gbk("[程序薦]x薦\r\nk=1\r\n"), "程序薦", "k", "1"}));

TEST(IniFileWrite, LinesEndingInACarriageReturnKeepIt) {
    IniFile file(QByteArray("[A]\rk=1\rj=2\r"));
    file.writeString("A", "k", "9");
    EXPECT_EQ(file.contents(), QByteArray("[A]\rk=9\rj=2\r"));
    // Added lines end in CR LF. The lone CR at the end of the file is completed with an LF first,
    // so the new key starts on a line of its own.
    file.writeString("A", "n", "v");
    EXPECT_EQ(file.contents(), QByteArray("[A]\rk=9\rj=2\r\nn=v\r\n"));
    EXPECT_EQ(IniFile(file.contents()).readValue("A", "j"), "2");
}

// The UTF-16 LE form of a file's text, with its byte-order mark.
QByteArray utf16(const QString& text) {
    // The length is given because the mark is raw bytes, not text.
    QByteArray bytes("\xff\xfe", 2);
    // Low byte first: 程, U+7A0B, becomes 0B 7A. Surrogates go through one unit at a time, so even
    // an unpaired one survives.
    for (const QChar unit : text)
        bytes.append(char(unit.unicode() & 0xff)).append(char(unit.unicode() >> 8));
    return bytes;
}

TEST(IniFileRead, ValuesStopAt2047CharactersOnACharacterBoundary) {
    const QString ascii(3000, u'a');
    const QString chinese = QString(3000, u'程');
    // 3000 of these take 6000 bytes in code page 936, yet 2047 of them are expected back: the
    // limit counts characters, not bytes.
    const QByteArray bytes = "[S]\r\nascii=" + gbk(ascii) + "\r\nchinese=" + gbk(chinese) + "\r\nexact=" +
                             gbk(QString(2047, u'b')) + "\r\n";
    const IniFile file(bytes);
    EXPECT_EQ(file.readString("S", "ascii", {}), QString(2047, u'a'));
    EXPECT_EQ(file.readString("S", "chinese", {}), QString(2047, u'程'));
    EXPECT_EQ(file.readString("S", "exact", {}), QString(2047, u'b'));

    // A character outside the basic plane (two UTF-16 units, only in a UTF-16 file) straddling
    // the limit is left out whole.
    const QString straddling = QString(2046, u'a') + QString::fromUcs4(U"\U00020000") + "tail";
    // The pair takes units 2047 and 2048, so a cut after 2047 would leave half a character. Both
    // units are dropped, which leaves the 2046 letters.
    EXPECT_EQ(IniFile(utf16("[S]\r\nstraddling=" + straddling + "\r\n")).readString("S", "straddling", {}),
              QString(2046, u'a'));
}

// What the profile routines give is a C string: the value ends at its first NUL, before its
// blanks and quotes are looked at, in either encoding.
TEST(IniFileRead, ANulEndsTheValue) {
    // The view literal carries these NULs into the file; an ordinary string literal would end at
    // the first.
    const IniFile file(bytesOf("[S]\r\nplain=5\0xyz\r\nquoted=\"ab\0cd\"\r\nblank= 7 \0 8\r\nfirst=\0rest\r\n"sv));
    EXPECT_EQ(file.readString("S", "plain", {}), "5");
    EXPECT_EQ(file.readInteger("S", "plain", 0), 5);
    // The closing quote lies behind the NUL, so the opening one has no partner and stays in the
    // value.
    EXPECT_EQ(file.readString("S", "quoted", {}), "\"ab");
    // What is left before the NUL is " 7 ", and its blanks are trimmed after the cut.
    EXPECT_EQ(file.readInteger("S", "blank", 0), 7);
    // A NUL right after the "=" gives an empty value, not a missing key.
    EXPECT_EQ(file.readValue("S", "first"), QString());
    // Nothing is lost: the bytes after the NUL stay in the file.
    EXPECT_EQ(file.contents(), bytesOf("[S]\r\nplain=5\0xyz\r\nquoted=\"ab\0cd\"\r\nblank= 7 \0 8\r\nfirst=\0rest\r\n"sv));

    // In UTF-16 the NUL is a whole unit. The zero high bytes of the ASCII letters must not end
    // anything.
    const IniFile wide(utf16(QStringLiteral("[S]\r\nv=程序") + QChar(u'\0') + QStringLiteral("尾\r\n")));
    EXPECT_EQ(wide.readString("S", "v", {}), "程序");
}

// A file in UTF-16 LE with its byte-order mark, as some editors save it, is read as the profile
// routines read it and written back in UTF-16: one file, one encoding.
TEST(IniFileUtf16, ReadAndWrittenBackInUtf16) {
    // A high surrogate without its partner is not valid text, and a conversion to another encoding
    // and back would lose it.
    const QString lone = QString(QChar(u'\xd800'));
    const QString text = QStringLiteral("[Control]\r\nAppNum=1\r\nApp0=/opt/看门/€😀.bin\r\nOther=") + lone +
                         QStringLiteral("\r\n[其他]\nkey=值\r\n");
    IniFile file(utf16(text));
    EXPECT_EQ(file.encoding(), IniFile::Encoding::Utf16);
    EXPECT_EQ(file.readInteger("Control", "AppNum", 0), 1);
    EXPECT_EQ(file.readString("Control", "App0", {}), QStringLiteral("/opt/看门/€😀.bin"));
    EXPECT_EQ(file.readString("其他", "KEY", {}), QStringLiteral("值"));
    EXPECT_EQ(file.contents(), utf16(text)); // a lone surrogate and an LF alone kept unit for unit

    file.writeString("Control", "AppNum", "2");
    // The new key goes to the end of [Control], after the line with the lone surrogate and before
    // the next section, whose LF line break stays as it is.
    file.writeString("Control", "App1", QStringLiteral("/opt/新"));
    // There is no such section yet, so it is added at the end of the file.
    file.writeString("Safe", "Set", "0");
    EXPECT_EQ(file.contents(), utf16(QStringLiteral("[Control]\r\nAppNum=2\r\nApp0=/opt/看门/€😀.bin\r\nOther=") +
                                     lone + QStringLiteral("\r\nApp1=/opt/新\r\n[其他]\nkey=值\r\n[Safe]\r\nSet=0\r\n")));
    // Parsing the written bytes afresh shows that the mark and the units still form a valid file,
    // beyond what the edited object remembers.
    EXPECT_EQ(IniFile(file.contents()).readString("control", "app1", {}), QStringLiteral("/opt/新"));
}

TEST(IniFileUtf16, AnOddLastByteAndABareMarkAreKept) {
    // The extra byte is half a unit. It is not part of the value, so v reads as 1, but it must
    // come back in the contents.
    IniFile odd(utf16("[S]\r\nv=1") + 'x');
    EXPECT_EQ(odd.readInteger("S", "v", 0), 1);
    EXPECT_EQ(odd.contents(), utf16("[S]\r\nv=1") + 'x');

    // Nothing but the two mark bytes: the encoding is known even without text, so the first write
    // has to be UTF-16.
    IniFile bare(utf16(QString()));
    bare.writeString("S", "v", "看");
    EXPECT_EQ(bare.contents(), utf16(QStringLiteral("[S]\r\nv=看\r\n")));

    // Without the mark the same bytes are code page 936.
    EXPECT_EQ(IniFile(gbk("[S]\r\nv=看\r\n")).encoding(), IniFile::Encoding::CodePage936);
}

// ---- writing and preservation -------------------------------------------------------------------

TEST(IniFileWrite, ChangesOnlyTheLinesItWritesAndKeepsEveryOtherByte) {
    // Foreign sections, a comment, invalid and NUL bytes, an LF-only line, a CR alone inside a line.
    const QByteArray foreign = bytesOf("; written by hand\r\n"
                                       "[Other]\r\n"
                                       "bad=\x81\x20\xFF\xFE\r\n"
                                       "nul=a\0b\r\n"
                                       "lf=only\n"
                                       "cr=in\rside\r\n"
                                       "[Control]\r\n"
                                       "  Time = 5 \r\n"
                                       "junk line\r\n"
                                       "\r\n"
                                       "[Tail]\r\n"
                                       "x=1\n"sv);
    IniFile file(foreign);
    EXPECT_EQ(file.contents(), foreign);

    // Only the part after the "=" changes: "  Time = 5 " becomes "  Time =30", and the indent and
    // the blank before the "=" stay.
    file.writeString("Control", "Time", "30");
    // AppNum is new, so it follows "junk line", the last line of [Control] that is not blank; the
    // blank line before [Tail] keeps its place.
    file.writeInteger("Control", "AppNum", 1);
    // The file already ends in a line break, an LF, so the new section follows directly, and its
    // own lines use CR LF.
    file.writeBool("Logo", "Clean", true);
    const QByteArray expected = bytesOf("; written by hand\r\n"
                                        "[Other]\r\n"
                                        "bad=\x81\x20\xFF\xFE\r\n"
                                        "nul=a\0b\r\n"
                                        "lf=only\n"
                                        "cr=in\rside\r\n"
                                        "[Control]\r\n"
                                        "  Time =30\r\n"
                                        "junk line\r\n"
                                        "AppNum=1\r\n"
                                        "\r\n"
                                        "[Tail]\r\n"
                                        "x=1\n"
                                        "[Logo]\r\n"
                                        "Clean=1\r\n"sv);
    EXPECT_EQ(file.contents(), expected);
    EXPECT_EQ(file.readValue("Other", "nul"), QStringLiteral("a")); // a NUL ends the value, the bytes stay
}

TEST(IniFileWrite, UnchangedContentsComeBackByteForByte) {
    // These include files with no last line break, with blank lines alone and with stray NULs. In
    // "[\xCB]" the CB is a lead byte that takes the bracket as its trail byte, so that section
    // name has no end.
    const QByteArray cases[] = {
        "",
        "\n",
        "a",
        "\r\n\r\n",
        "[A]\r\nk=v",
        "x\ry\n",
        "\r",
        "[A]\r\n\r\n  \r\n",
        bytesOf("\0\n\0"sv),
        "[\xCB]\n]=\xFF",
        "  \t\n[B\n=\n",
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(IniFile(bytes).contents(), bytes) << bytes.toHex().constData();
}

TEST(IniFileWrite, NewLinesFollowTheLastNonBlankLineOfTheirSection) {
    struct Case {
        QByteArray before;
        const char* section;
        QByteArray after;
    };
    // Blank lines at the end of a section separate it from the next one, so they stay behind the
    // added key; a line of blanks alone counts as blank, even when it ends the file without a line
    // break. A new section goes to the very end, after such blank lines. A line before the first
    // header, such as "stray", belongs to no section.
    const Case cases[] = {
        {"[A]\r\nk=1\r\n\r\n  \r\n[B]\r\n", "A", "[A]\r\nk=1\r\nn=v\r\n\r\n  \r\n[B]\r\n"},
        {"[A]\r\n\r\n[B]\r\nk=1\r\n", "A", "[A]\r\nn=v\r\n\r\n[B]\r\nk=1\r\n"},
        // A file without a final line break gets one before anything is added after it.
        {"[A]\r\nk=1", "A", "[A]\r\nk=1\r\nn=v\r\n"},
        {"[A]\nk=1", "B", "[A]\nk=1\r\n[B]\r\nn=v\r\n"},
        {"[A]\r\nk=1\r", "B", "[A]\r\nk=1\r\n[B]\r\nn=v\r\n"},
        {"[A]\r\nk=1\r\n  ", "A", "[A]\r\nk=1\r\nn=v\r\n  "},
        {"[A]\r\nk=1\r\n\r\n", "B", "[A]\r\nk=1\r\n\r\n[B]\r\nn=v\r\n"},
        {"", "A", "[A]\r\nn=v\r\n"},
        {"stray\r\n", "A", "stray\r\n[A]\r\nn=v\r\n"},
    };
    for (const Case& c : cases) {
        IniFile file(c.before);
        file.writeString(c.section, "n", "v");
        EXPECT_EQ(file.contents(), c.after) << c.before.constData();
        // The same object must find the key it has just added, without parsing the file again.
        EXPECT_EQ(file.readValue(c.section, "n"), "v");
    }
}

TEST(IniFileWrite, FirstOfDuplicateSectionsAndKeysWinsForReadingAndWriting) {
    // Names match without case, so K repeats k and [a] repeats [A].
    IniFile file(QByteArray("[A]\r\nk=1\r\nK=2\r\n\r\n[a]\r\nk=3\r\nj=4\r\n"));
    EXPECT_EQ(file.readString("A", "k", {}), "1");
    // The search ends with the first [A]: the j in the second section is not reached.
    EXPECT_EQ(file.readValue("A", "j"), std::nullopt);
    file.writeString("A", "k", "9");
    // For the same reason this adds a j to the first section and leaves "j=4" alone.
    file.writeString("A", "j", "5");
    EXPECT_EQ(file.contents(), QByteArray("[A]\r\nk=9\r\nK=2\r\nj=5\r\n\r\n[a]\r\nk=3\r\nj=4\r\n"));
    EXPECT_EQ(file.readString("A", "j", {}), "5");
}

TEST(IniFileWrite, ValuesAreWrittenUnchangedOnOneLine) {
    IniFile file;
    // The outer blanks are written as given, although reading the value back would trim them.
    file.writeString("S", "text", "  看门程序 ");
    file.writeBool("S", "on", true);
    file.writeBool("S", "off", false);
    file.writeInteger("S", "negative", -5);
    // Every CR and LF turns into one blank, so "a\r\n[Safe]\nSet=0" is written as "a  [Safe]
    // Set=0". Written as it stands, the value would open a section of its own.
    file.writeString("S", "broken", "a\r\n[Safe]\nSet=0");
    EXPECT_EQ(file.contents(),
              gbk("[S]\r\ntext=  看门程序 \r\non=1\r\noff=0\r\nnegative=-5\r\nbroken=a  [Safe] Set=0\r\n"));
    // The text after the first line break has stayed part of the value and did not become a
    // section.
    EXPECT_EQ(file.readValue("Safe", "Set"), std::nullopt);
}

TEST(IniFileGbk, BracketsAsTrailBytesDoNotEndASectionName) {
    // 薦 is CB 5D and 腫 is C4 5B in code page 936: a trail byte that looks like ']' or '['.
    ASSERT_EQ(gbk("薦腫"), QByteArray("\xCB\x5D\xC4\x5B"));
    // The special trail bytes occur in a section name, in a key and in values, so each of these
    // places must be split by characters and not by bytes. The real bracket at the end of "薦]" is
    // plain text because it stands in a value.
    const QByteArray bytes = gbk("[程序薦]\r\n薦=綸腫\r\n[腫]\r\nText0=薦]\r\n");
    IniFile file(bytes);
    EXPECT_EQ(file.readString("程序薦", "薦", {}), "綸腫");
    EXPECT_EQ(file.readString("腫", "Text0", {}), "薦]");

    // Text0 already exists under [腫], but the write must go to the section named here and add the
    // key there.
    file.writeString("程序薦", "Text0", "薦");
    file.writeString("新薦", "Text0", "腫");
    EXPECT_EQ(file.contents(), gbk("[程序薦]\r\n薦=綸腫\r\nText0=薦\r\n[腫]\r\nText0=薦]\r\n[新薦]\r\nText0=腫\r\n"));
    // A second parse shows that the names just written can be found again from the bytes alone.
    const IniFile reread(file.contents());
    EXPECT_EQ(reread.readString("程序薦", "Text0", {}), "薦");
    EXPECT_EQ(reread.readString("新薦", "Text0", {}), "腫");
}

// ---- numbered keys ------------------------------------------------------------------------------

TEST(IniFileNumberedKeys, ListsCanonicalDecimalSuffixesInOrder) {
    // A suffix counts if it is the plain decimal form of a non-negative int. That leaves out the
    // leading zeros of App007, the sign of App-1, the blank in "App 3", the letters of AppNum and
    // App1x, the bare App, non-ASCII bytes, and 2147483648, which is one above the largest int.
    // App4 has no "=" and so is no key.
    IniFile file(QByteArray("[Control]\r\n"
                            "App10=a\r\nApp2=b\r\napp0=c\r\nApp007=d\r\nAppS0=e\r\nAppNum=3\r\nApp-1=f\r\n"
                            "App2147483647=g\r\nApp2147483648=h\r\nApp 3=i\r\nApp=j\r\nApp2=dup\r\nApp1x=k\r\n"
                            "App\xEF\xBC\x91=l\r\nApp4\r\n"
                            "[Program]\r\nAppS5=x\r\nAppS01=y\r\nAppD1=z\r\n"));
    // The result is sorted by number, not by place in the file where App10 comes first, and the
    // repeated App2 appears once.
    EXPECT_EQ(file.numberedKeys("Control", "App"), (std::vector<int>{0, 2, 10, 2147483647}));
    // The prefix is matched without case. AppS0 is listed here but not for "App", where its suffix
    // would be "S0".
    EXPECT_EQ(file.numberedKeys("control", "APPS"), (std::vector<int>{0}));
    // AppS01 fails on its leading zero and AppD1 on its prefix.
    EXPECT_EQ(file.numberedKeys("Program", "AppS"), (std::vector<int>{5}));
    EXPECT_EQ(file.numberedKeys("Missing", "App"), std::vector<int>{});

    file.writeString("Control", "App5", "new");
    file.writeString("Fresh", "Text1", "new");
    // An added key takes its numeric place, 5 between 2 and 10, although its line comes after the
    // others.
    EXPECT_EQ(file.numberedKeys("Control", "App"), (std::vector<int>{0, 2, 5, 10, 2147483647}));
    EXPECT_EQ(file.numberedKeys("Fresh", "Text"), (std::vector<int>{1}));
}

// ---- hostile input ------------------------------------------------------------------------------

// Random bytes weighted towards the characters the parser cares about; fixed seed, same every run.
QByteArray randomFixture(std::uint32_t seed, int size) {
    // About one byte in three is drawn from this list, which makes headers, keys and line breaks
    // frequent enough to exercise the parser. The size less one leaves out the terminating NUL.
    static const char interesting[] = "[]=\r\n \t\"'$0x9AppNum";
    // The standard fixes the output of this generator for a given seed, and plain shifts and
    // remainders replace the library's distributions, whose results may differ between platforms.
    std::mt19937 random(seed);
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i) {
        const std::uint32_t r = random();
        if (r % 3 == 0)
            bytes.append(interesting[(r >> 8) % (sizeof interesting - 1)]);
        else
            bytes.append(static_cast<char>(r >> 16));
    }
    return bytes;
}

TEST(IniFileHostile, RandomBytesParseReadAndWriteWithoutLosingAByte) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        // The closing LF matters: without it the write below might first have to end the last
        // line, and the old bytes would be followed by more than the new section.
        const QByteArray bytes = randomFixture(seed, 200000) + "\n";
        IniFile file(bytes);
        EXPECT_EQ(file.contents(), bytes);
        (void)file.readInteger("Control", "AppNum", 0);
        (void)file.numberedKeys("Control", "App");
        // The random bytes do not contain this name, so the write appends a section and all the
        // earlier bytes must remain as a prefix.
        file.writeString("Tarvonel Check", "Key", "value");
        EXPECT_TRUE(file.contents().startsWith(bytes));
        EXPECT_EQ(file.readString("tarvonel check", "key", {}), "value");
    }
}

TEST(IniFileHostile, MegabyteLinesAndThousandsOfSections) {
    const QByteArray huge(4 * 1024 * 1024, 'x');
    // Three lines of 4 MiB: a value, a line without "=", and a header that is never closed. The
    // last opens no section, so "after" still belongs to [S].
    QByteArray bytes = "[S]\r\nbig=" + huge + "\r\n" + huge + "\r\n[" + huge + "\r\nafter=1\r\n";
    for (int i = 0; i < 5000; ++i)
        bytes += "[Section" + QByteArray::number(i) + "]\r\nkey=" + QByteArray::number(i) + "\r\n";
    IniFile file(bytes);
    EXPECT_EQ(file.readString("S", "big", {}), QString(2047, u'x'));
    EXPECT_EQ(file.readInteger("S", "after", 0), 1);
    for (int i = 0; i < 5000; ++i) {
        const QString section = "section" + QString::number(i);
        // An assertion that ends the test at the first mismatch, instead of up to 5000 failures
        // from one cause.
        ASSERT_EQ(file.readInteger(section, "KEY", -1), i);
        file.writeInteger(section, "key", i + 1);
        // Each pass adds a line, which moves all the sections behind it, so the next lookup fails
        // if positions remembered from before the write are not kept up to date.
        file.writeInteger(section, "added", i);
    }
    // The last pass had i = 4999 and wrote i + 1 to the key; "added" took i itself, which is 0 for
    // the first section.
    EXPECT_EQ(file.readInteger("Section4999", "key", -1), 5000);
    EXPECT_EQ(file.readInteger("Section0", "added", -1), 0);
    // The long value was cut to 2047 characters for reading only: in the file it keeps its full
    // length through 10000 writes.
    EXPECT_TRUE(file.contents().startsWith("[S]\r\nbig=" + huge + "\r\n"));
    EXPECT_TRUE(file.contents().endsWith("[Section4999]\r\nkey=5000\r\nadded=4999\r\n"));
}

} // namespace
} // namespace tarvonel
