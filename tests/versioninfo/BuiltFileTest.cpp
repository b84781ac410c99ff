// The version reader on files built byte by byte: where the system looks for the resource, the
// 16-bit layout of NE files, and text as the ANSI version functions give it.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "support/FileBytes.h"
#include "versioninfo/MemoryBytes.h"
#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionBuilders.h"
#include "versioninfo/VersionResource.h"

using namespace tarvonel;
using namespace versionbuilders;

namespace {

// One value for each exception type that read() catches, plus Read for a reading that ends without
// one. Tests compare these values, so they need no try blocks of their own.
enum class Outcome { NoVersionInfo, NoLanguageInfo, NoFixedInfo, Read };

// Failed outcomes are spelled as the exception's class name, because GoogleTest would print a
// scoped enum as raw bytes. The pointers are to string literals and stay valid for the whole run.
const char* nameOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoVersionInfo:
        return "ENoVerInfoError";
    case Outcome::NoLanguageInfo:
        return "EVerInfoError";
    case Outcome::NoFixedInfo:
        return "eNoFixeVerInfo";
    case Outcome::Read:
        return "read";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new outcome is not handled.
    return "?";
}

// What a reader built on the bytes says: the outcome, and on success the answer to `question`.
struct Reading {
    Outcome outcome = Outcome::Read;
    // Stays empty for the failed outcomes, which is why their table rows expect {}.
    QString answer;
};

// Constructs the reader and asks the question inside the same try block, so an exception counts
// the same whether it comes from the constructor or from a later query. Any other exception type
// leaves this function and fails the test. The bytes are only viewed: they must live until the
// call returns, which a temporary passed as the argument does.
Reading read(QByteArrayView bytes, const std::function<QString(const TVerInfoRes&)>& question) {
    MemoryBytes source(bytes);
    try {
        const TVerInfoRes info("built", source);
        return {Outcome::Read, question(info)};
    } catch (const ENoVerInfoError& error) {
        // The message is checked here, once for all callers. A mismatch is recorded as a failure
        // but the outcome is still returned, and the caller's SCOPED_TRACE tells which row it was.
        EXPECT_STREQ(error.what(), "No Version Info Available.");
        return {Outcome::NoVersionInfo, {}};
    } catch (const EVerInfoError& error) {
        EXPECT_STREQ(error.what(), "No language info.");
        return {Outcome::NoLanguageInfo, {}};
    } catch (const eNoFixeVerInfo&) {
        return {Outcome::NoFixedInfo, {}};
    }
}

QString fileVersion(const TVerInfoRes& info) {
    return info.GetFileVersion();
}

QByteArray treeWithVersion(std::uint32_t major, Layout layout = Layout::Win32) {
    Tree tree;
    tree.fixed.fileVersionMS = major << 16;
    tree.fixed.fileVersionLS = 0;
    return versionTree(tree, layout);
}

} // namespace

// Only type 16, name 1 holds the version information the system shows.
TEST(BuiltPeFiles, OnlyTheResourceNamedOneIsRead) {
    const struct {
        const char* what;
        std::vector<PeResource> resources;
        Outcome outcome;
        QString version;
    } cases[] = {
        {"name 1", {{16, 1u, 0, treeWithVersion(1)}}, Outcome::Read, "1.0.0.0"},
        {"name 7 alone", {{16, 7u, 0, treeWithVersion(7)}}, Outcome::NoVersionInfo, {}},
        {"a name, not a number", {{16, QStringLiteral("VERSION"), 0, treeWithVersion(2)}}, Outcome::NoVersionInfo, {}},
        {"the name \"1\"", {{16, QStringLiteral("1"), 0, treeWithVersion(2)}}, Outcome::NoVersionInfo, {}},
        {"name 1 among others",
         {{16, 2u, 0, treeWithVersion(2)},
          {16, QStringLiteral("A"), 0, treeWithVersion(3)},
          {16, 1u, 0, treeWithVersion(1)}},
         Outcome::Read,
         "1.0.0.0"},
        {"name 1 of another type", {{6, 1u, 0, treeWithVersion(1)}}, Outcome::NoVersionInfo, {}},
        // Of several languages: neutral, then the program's own, then Chinese with a neutral
        // sublanguage, then US English, else the first.
        {"neutral first",
         {{16, 1u, 0x0409, treeWithVersion(3)}, {16, 1u, 0x0000, treeWithVersion(1)}},
         Outcome::Read,
         "1.0.0.0"},
        {"Chinese before English",
         {{16, 1u, 0x0409, treeWithVersion(3)}, {16, 1u, 0x0804, treeWithVersion(2)}},
         Outcome::Read,
         "2.0.0.0"},
        {"neutral Chinese before English",
         {{16, 1u, 0x0409, treeWithVersion(3)}, {16, 1u, 0x0004, treeWithVersion(5)}},
         Outcome::Read,
         "5.0.0.0"},
        {"Chinese before neutral Chinese",
         {{16, 1u, 0x0004, treeWithVersion(5)}, {16, 1u, 0x0804, treeWithVersion(2)}},
         Outcome::Read,
         "2.0.0.0"},
        {"neither: the first, not Traditional Chinese",
         {{16, 1u, 0x0407, treeWithVersion(4)}, {16, 1u, 0x0404, treeWithVersion(6)}},
         Outcome::Read,
         "4.0.0.0"},
        {"only German", {{16, 1u, 0x0407, treeWithVersion(4)}}, Outcome::Read, "4.0.0.0"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const Reading reading = read(peFile(entry.resources), fileVersion);
        EXPECT_STREQ(nameOf(reading.outcome), nameOf(entry.outcome));
        EXPECT_EQ(reading.answer, entry.version);
    }
}

// An entry whose size runs past the end of its section is refused, even when the file goes on
// with bytes that would complete it.
TEST(BuiltPeFiles, AnEntryRunningPastItsSectionIsRefused) {
    const QByteArray tree = treeWithVersion(1);
    // Longer than the largest overrun below: with 400 extra bytes declared, the file still holds
    // the whole range, so only a check against the section's end can refuse it. A check against
    // the file's size would let it through.
    const QByteArray following(512, '\x11');
    // The first row is the exact boundary and has to be read; one byte more is already too much.
    // The last row has nothing after the section, so there the same byte also lies past the end of
    // the file.
    const struct {
        const char* what;
        std::uint32_t declaredExtra;
        QByteArray after;
        Outcome outcome;
    } cases[] = {
        {"ending with the section", 0, following, Outcome::Read},
        {"one byte into the following bytes", 1, following, Outcome::NoVersionInfo},
        {"400 bytes into the following bytes", 400, following, Outcome::NoVersionInfo},
        {"past the end of the file", 1, {}, Outcome::NoVersionInfo},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const QByteArray file = peFile({{16, 1u, 0, tree, entry.declaredExtra}}, entry.after);
        EXPECT_STREQ(nameOf(read(file, fileVersion).outcome), nameOf(entry.outcome));
    }
}

// Strings as the ANSI functions give them: any type but binary is text, and what code page 936
// cannot hold (a lone surrogate, a character outside the basic plane) comes out as "?" for
// each UTF-16 unit, as the system writes it.
TEST(BuiltPeFiles, StringsReadAsTheAnsiFunctionsGiveThem) {
    const struct {
        const char* what;
        QString stored;
        std::uint16_t type;
        QString shown;
    } cases[] = {
        {"type 1", QStringLiteral("ABCDEFGH"), 1, QStringLiteral("ABCDEFGH")},
        {"type 2", QStringLiteral("ABCDEFGH"), 2, QStringLiteral("ABCDEFGH")},
        {"type 0x100", QStringLiteral("塔沃内尔"), 0x100, QStringLiteral("塔沃内尔")},
        {"type 0xFFFF", QStringLiteral("ABCDEFGH"), 0xFFFF, QStringLiteral("ABCDEFGH")},
        {"a lone high surrogate", QStringView(u"a\xD800z").toString(), 1, QStringLiteral("a?z")},
        {"a lone low surrogate", QStringView(u"a\xDC00z").toString(), 1, QStringLiteral("a?z")},
        {"a high surrogate at the end", QStringView(u"ab\xD840").toString(), 1, QStringLiteral("ab?")},
        {"two high surrogates, then a pair", QStringView(u"\xD800\xD840\xDC00!").toString(), 1, QString(3, u'?') + u'!'},
        {"a pair is two units", QStringLiteral("𠀀"), 1, QStringLiteral("??")},
        {"the euro sign is held", QStringLiteral("5€"), 1, QStringLiteral("5€")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        Tree tree;
        tree.strings = {{QStringLiteral("CompanyName"), entry.stored}};
        tree.stringType = entry.type;
        const Reading reading = read(peFile({{16, 1u, 0, versionTree(tree, Layout::Win32)}}),
                                     [](const TVerInfoRes& info) { return info.GetPredefinedString(0); });
        ASSERT_EQ(reading.outcome, Outcome::Read);
        EXPECT_EQ(reading.answer, entry.shown);
    }
}

// ---- 16-bit NE files ----------------------------------------------------------------------------

namespace {

Tree sixteenBitTree() {
    Tree tree;
    // The key is the translation's language and code page as eight hexadecimal digits. The two
    // must agree for the strings to be found; a tree that changes only one of them has strings no
    // lookup reaches.
    tree.table = QStringLiteral("080403A8");
    tree.translation = translation(0x0804, 0x03A8);
    tree.strings = {{QStringLiteral("CompanyName"), QStringLiteral("塔沃内尔软件")},
                    {QStringLiteral("FileDescription"), QStringLiteral("十六位程序")},
                    {QStringLiteral("Author"), QStringLiteral("王小明")}};
    tree.fixed.fileVersionMS = 0x00030001;
    tree.fixed.fileVersionLS = 0x0000000A;
    tree.fixed.productVersionMS = 0x00030001;
    tree.fixed.productVersionLS = 0;
    // Two bits set, which read as two names joined by a comma, "Pre-release,Debug".
    tree.fixed.flags = 0x03;
    tree.fixed.os = 0x10001;
    return tree;
}

// Puts eight answers into one string, so a single comparison covers strings, fixed fields and
// their order. "aUTHOR" finds the stored "Author" only if keys are matched without regard to case,
// and index 9 asks for a string the tree lacks: its empty answer is the gap between two adjacent
// bars.
QString everything(const TVerInfoRes& info) {
    return QStringList({info.GetPredefinedString(0), info.GetPredefinedString(1), info.GetString("aUTHOR"),
                        info.GetPredefinedString(9), info.GetFileVersion(), info.GetProductVersion(),
                        info.FileFlags().join(u','), info.GetFileOS()})
        .join(u'|');
}

const QString sixteenBitAnswers =
    QStringLiteral("塔沃内尔软件|十六位程序|王小明||3.1.0.10|3.1.0.0|Pre-release,Debug|Designed for 16-bit Windows, "
                   "running on MS-DOS");

} // namespace

TEST(BuiltNeFiles, TheVersionResourceOfASixteenBitProgramIsRead) {
    const QByteArray tree16 = versionTree(sixteenBitTree(), Layout::Win16);
    Tree secondOnly = sixteenBitTree();
    // The string table keeps its key 080403A8, so no strings belong to this translation. The four
    // string answers come out empty, giving the leading "||||", while the fixed fields are still
    // read.
    secondOnly.translation = translation(0x0409, 0x04E4);
    Tree noTranslation = sixteenBitTree();
    noTranslation.translation.reset();
    Tree noFixed = sixteenBitTree();
    noFixed.withFixed = false;
    // In NE tables a set high bit marks a number and a clear one the offset of a name: 0x8010 is
    // type 16, 0x8001 is name 1, and 0x0010 below is a named resource.
    const NeResource icon{0x8000 | 3, 0x8001, QByteArray(100, '\x22')};
    // The number after the resources is the shift for offsets and sizes in the table: 9 means
    // units of 1 << 9 = 512 bytes, 0 single bytes. Sizes are thus rounded up to whole units, so a
    // file may end before its last resource's declared end and must still be read, provided the
    // tree itself is complete.
    const struct {
        const char* what;
        QByteArray file;
        Outcome outcome;
        QString answers;
    } cases[] = {
        {"alone", neFile({{0x8010, 0x8001, tree16}}), Outcome::Read, sixteenBitAnswers},
        {"after an icon, units of 512 bytes", neFile({icon, {0x8010, 0x8001, tree16}}, 9), Outcome::Read,
         sixteenBitAnswers},
        {"units of one byte", neFile({{0x8010, 0x8001, tree16}}, 0), Outcome::Read, sixteenBitAnswers},
        {"the file ending within the last unit", neFile({{0x8010, 0x8001, tree16}}, 9, false), Outcome::Read,
         sixteenBitAnswers},
        {"name 2 before name 1", neFile({{0x8010, 0x8002, QByteArray(64, '\0')}, {0x8010, 0x8001, tree16}}),
         Outcome::Read, sixteenBitAnswers},
        {"only name 2", neFile({{0x8010, 0x8002, tree16}}), Outcome::NoVersionInfo, {}},
        {"a named resource", neFile({{0x8010, 0x0010, tree16}}), Outcome::NoVersionInfo, {}},
        {"no version resource", neFile({icon}), Outcome::NoVersionInfo, {}},
        {"no resource", neFile({}), Outcome::NoVersionInfo, {}},
        {"strings only under a second translation", neFile({{0x8010, 0x8001, versionTree(secondOnly, Layout::Win16)}}),
         Outcome::Read,
         QStringLiteral("||||3.1.0.10|3.1.0.0|Pre-release,Debug|Designed for 16-bit Windows, running on MS-DOS")},
        {"no translation table",
         neFile({{0x8010, 0x8001, versionTree(noTranslation, Layout::Win16)}}),
         Outcome::NoLanguageInfo,
         {}},
        {"no fixed file information",
         neFile({{0x8010, 0x8001, versionTree(noFixed, Layout::Win16)}}),
         Outcome::NoFixedInfo,
         {}},
        // A Win32 tree in a 16-bit file is not a 16-bit tree: its keys do not match.
        {"a Win32 tree",
         neFile({{0x8010, 0x8001, versionTree(sixteenBitTree(), Layout::Win32)}}),
         Outcome::NoLanguageInfo,
         {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const Reading reading = read(entry.file, everything);
        EXPECT_STREQ(nameOf(reading.outcome), nameOf(entry.outcome));
        EXPECT_EQ(reading.answer, entry.answers);
    }
}

TEST(BuiltNeFiles, ReadFromAFileOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("WIN16.EXE");
    Tree tree = sixteenBitTree();
    // Only the low word is set, so the answer loses the "running on MS-DOS" part that 0x10001
    // gives. This test also goes through the constructor taking a path, where the others pass
    // bytes.
    tree.fixed.os = 1;
    writeBytes(path, neFile({{0x8010, 0x8001, versionTree(tree, Layout::Win16)}}));
    const TVerInfoRes info(path);
    EXPECT_EQ(info.GetPredefinedString(0), QStringLiteral("塔沃内尔软件"));
    EXPECT_EQ(info.GetFileOS(), QStringLiteral("Designed for 16-bit Windows"));
}

// Every prefix: a cut before the last unit of the resource leaves no version information, a cut
// after the tree reads the same as the whole file; in between, whatever it reads, it reads safely.
TEST(BuiltNeFiles, EveryTruncatedCopy) {
    constexpr std::uint16_t shift = 4;
    const QByteArray file = neFile({{0x8010, 0x8001, versionTree(sixteenBitTree(), Layout::Win16)}}, shift);
    MemoryBytes whole(file);
    const std::optional<FileRange> resource = findVersionResource(whole);
    // Must stop the test here, because the lines below dereference the result.
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->layout, Layout::Win16);
    // A 16-bit tree begins with its own length as a little-endian word: bytes 2C 01 would mean
    // 0x012C, or 300. The casts to unsigned keep a byte above 0x7F from turning negative and
    // spoiling the sum.
    const qsizetype treeEnd = qsizetype(resource->offset) + (std::uint8_t(file[qsizetype(resource->offset)]) |
                                                             std::uint8_t(file[qsizetype(resource->offset) + 1]) << 8);
    // Where the last 16-byte unit starts. For a resource ending at 0x230 that is 0x220, and a
    // prefix of 0x220 bytes holds nothing of that unit, hence the <= below.
    const qsizetype lastUnit = qsizetype(resource->offset + resource->size) - (1 << shift);
    // Starts with the empty file and stops one byte short of the whole one. Lengths between the
    // two limits are read as well but have no expected outcome; an exception read() does not know
    // would still fail the test.
    for (qsizetype length = 0; length < file.size(); ++length) {
        const Reading cut = read(QByteArrayView(file).first(length), everything);
        if (length <= lastUnit) {
            ASSERT_EQ(cut.outcome, Outcome::NoVersionInfo) << "cut at " << length;
        } else if (length >= treeEnd) {
            ASSERT_EQ(cut.outcome, Outcome::Read) << "cut at " << length;
            ASSERT_EQ(cut.answer, sixteenBitAnswers) << "cut at " << length;
        }
    }
}

// Every byte of the headers and the resource table set to each of a few values: no read outside
// the file (the sanitizers watch), and the version resource is either found or not.
TEST(BuiltNeFiles, CorruptedHeadersAndResourceTable) {
    const QByteArray original = neFile(
        {{0x8000 | 3, 0x8001, QByteArray(40, '\x22')}, {0x8010, 0x8001, versionTree(sixteenBitTree(), Layout::Win16)}});
    // The DOS header, the NE header, the shift word, two types with an 8-byte head and one 12-byte
    // entry each, and the closing word: 64 + 64 + 2 + 40 + 2 = 172. Another resource in the file
    // above needs this sum adjusted.
    const qsizetype tableEnd = 0x40 + 64 + 2 + 2 * (8 + 12) + 2;
    int readCount = 0;
    // 0x3C is where the DOS header keeps the offset of the NE header, so the first four positions
    // send the reader to a wrong place altogether.
    for (qsizetype at = 0x3C; at < tableEnd; ++at) {
        for (char value : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
            QByteArray file = original;
            file[at] = value;
            MemoryBytes source(file);
            // The queries belong inside the try block too, since a damaged file may be accepted at
            // first and refused later. Only exceptions derived from Error count as a refusal.
            try {
                const TVerInfoRes info("corrupt", source);
                (void)everything(info);
                ++readCount;
            } catch (const Error&) {
            }
        }
    }
    // Without this count the test would also pass if the reader refused every copy, the undamaged
    // layout included.
    EXPECT_GT(readCount, 0);
}
