#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "support/FileBytes.h"
#include "versioninfo/MemoryBytes.h"
#include "versioninfo/VersionResource.h"
#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionFixtures.h"

using namespace tarvonel;
namespace fixtures = versionfixtures;

namespace {

// One row of the lookup table; the same fixture may appear in many rows, since a new reader is
// opened for each.
struct Answer {
    const char* fixture;
    const char* question; // a predefined index "0".."9", a string name, or one of the queries below
    // Compared with QString's `==`, which treats null and empty as equal, so a `QString()` row
    // accepts either.
    QString expected;
};

// Questions ending in "()" are matched first and go to the fixed-information getters; what remains
// is either a number or the name of a string.
QString ask(const TVerInfoRes& info, const QString& question) {
    if (question == "FileVersion()")
        return info.GetFileVersion();
    if (question == "ProductVersion()")
        return info.GetProductVersion();
    if (question == "FileOS()")
        return info.GetFileOS();
    if (question == "FileFlags()")
        return info.FileFlags().join(u'|');
    bool isIndex = false;
    // `toUInt` clears the flag unless the whole text is a number, so "10" goes to
    // GetPredefinedString, one past the last name, while "Author" goes to GetString. The cast to 8
    // bits would turn 256 into 0, so indices in the table must stay below 256.
    const uint index = question.toUInt(&isIndex);
    return isIndex ? info.GetPredefinedString(std::uint8_t(index)) : info.GetString(question);
}

} // namespace

TEST(VersionReader, AnswersLikeTheAnsiVersionFunctions) {
    const Answer answers[] = {
        // Every predefined string, in index order, and one by name; as code page 936 holds them, so a
        // character it lacks comes out as '?' (for each UTF-16 unit).
        {"strings.exe", "0", QStringLiteral("塔沃内尔软件公司")},
        {"strings.exe", "1", QStringLiteral("进程查看器")},
        {"strings.exe", "2", QStringLiteral("1.2.3.4")},
        {"strings.exe", "3", QStringLiteral("tarvonel")},
        {"strings.exe", "4", QStringLiteral("? 2024 塔沃内尔")},
        {"strings.exe", "5", QStringLiteral("Tarvonel?")},
        {"strings.exe", "6", QStringLiteral("strings.exe")},
        {"strings.exe", "7", QStringLiteral("Tarvonel 工具")},
        {"strings.exe", "8", QStringLiteral("5.6 测试版")},
        {"strings.exe", "9", QStringLiteral("注释 with ?? outside the basic plane")},
        {"strings.exe", "10", QString()},
        {"strings.exe", "Author", QStringLiteral("王小明")},
        {"strings.exe", "aUTHOR", QStringLiteral("王小明")}, // keys match without regard to case
        {"strings.exe", "Missing", QString()},
        {"strings.exe", "Author\\Deeper", QString()},
        {"strings.exe", "FileVersion()", QStringLiteral("1.2.3.4")},
        {"strings.exe", "ProductVersion()", QStringLiteral("5.6.7.8")},
        {"strings.exe", "FileFlags()", QStringLiteral("Private build|Debug")},
        {"strings.exe", "FileOS()", QStringLiteral("Designed for Win32 API, running on Windows/NT")},
        // Strings only under the second translation are not found; the fixed information still is.
        {"second.dll", "0", QString()},
        {"second.dll", "1", QString()},
        {"second.dll", "FileVersion()", QStringLiteral("65535.65535.65535.65535")},
        {"second.dll", "ProductVersion()", QStringLiteral("0.65535.1.32768")},
        // Flags 0x27 under mask 0x0F: special build (0x20) is outside the mask, patched (4) has no name.
        {"second.dll", "FileFlags()", QStringLiteral("Pre-release|Debug")},
        {"second.dll", "FileOS()", QStringLiteral("Unknown")},
        // PE32+ and PE32 from one script read the same.
        {"plain.dll", "0", QStringLiteral("Tarvonel 测试")},
        {"plain.dll", "9", QString()},
        {"plain.dll", "FileFlags()", QString()},
        {"plain.dll", "FileOS()", QStringLiteral("Designed for 32-bit Windows")},
        {"plain32.dll", "0", QStringLiteral("Tarvonel 测试")},
        {"plain32.dll", "FileVersion()", QStringLiteral("2.0.0.1")},
        // Of one resource in two languages, the program's own.
        {"languages.dll", "1", QStringLiteral("简体中文")},
        {"languages.dll", "FileVersion()", QStringLiteral("8.0.0.4")},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(std::string(answer.fixture) + " " + answer.question);
        const TVerInfoRes info(fixtures::path(answer.fixture));
        EXPECT_EQ(ask(info, answer.question), answer.expected);
    }
}

TEST(VersionReader, PredefinedNamesAndVersionWords) {
    const char* names[] = {"CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
                           "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(PredefinedStringNames[i], names[i]);
    // Each argument gives its high half and then its low half: 0x00010002 becomes 1.2 and
    // 0x00030004 becomes 3.4.
    EXPECT_EQ(VersionToString(0x00010002, 0x00030004), QStringLiteral("1.2.3.4"));
    // Halves with the top bit set must print as unsigned: 0x8000 is 32768, not -32768.
    EXPECT_EQ(VersionToString(0xFFFF8000, 0x7FFFFFFF), QStringLiteral("65535.32768.32767.65535"));
}

namespace {

// The returned function keeps a copy of the pointer, not of the text, so `message` must outlive
// it; string literals do.
template <typename Error> std::function<void(const QString&)> throws(const char* message) {
    return [message](const QString& fileName) {
        try {
            TVerInfoRes info(fileName);
            ADD_FAILURE() << "no exception";
        } catch (const Error& error) {
            // The handler also takes types derived from `Error`, so the message has to match as
            // well to tell related failures apart.
            EXPECT_STREQ(error.what(), message);
        } catch (const std::exception& other) {
            ADD_FAILURE() << "another exception: " << other.what();
        }
    };
}

} // namespace

TEST(VersionReader, RefusesFilesWithoutAUsableResourceInOrder) {
    QTemporaryDir dir;
    const QString text = dir.filePath("readme.txt");
    // The text has the right first two letters but is 55 bytes long, so it ends before offset
    // 0x3C, where a PE file keeps the position of its header.
    writeBytes(text, "MZ is how this text starts, and yet it is no program.\r\n");
    const QString empty = dir.filePath("empty.exe");
    writeBytes(empty, "");
    const QString pipe = dir.filePath("pipe.exe"); // opening it for reading would wait for a writer
    // Stops the test if the pipe cannot be made; otherwise its row would pass merely as another
    // missing file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto none = throws<ENoVerInfoError>("No Version Info Available.");
    const auto noLanguage = throws<EVerInfoError>("No language info.");
    const auto noFixed = throws<eNoFixeVerInfo>("No fixed file info");
    const struct {
        QString file;
        std::function<void(const QString&)> check;
    } cases[] = {
        {text, none},
        {empty, none},
        {dir.filePath("missing.exe"), none},
        {dir.path(), none},
        {pipe, none},
        {QStringLiteral("/proc/self/exe"), none}, // an ELF program, as most modules on Linux
        {fixtures::path("noversion.dll"), none},
        {fixtures::path("noresources.dll"), none},
        {fixtures::path("named.dll"), none}, // a version resource under the name 7, not 1
        {fixtures::path("nolang.dll"), noLanguage},
        {fixtures::path("nofixed.dll"), noFixed},
        {fixtures::path("shortfixed.dll"), noFixed},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file.toStdString());
        entry.check(entry.file);
    }
}

namespace {

// Serves a file's bytes but fails to read the version resource itself, as a file cut short
// between finding the resource and copying it.
class FailingAt : public MemoryBytes {
public:
    FailingAt(QByteArrayView bytes, std::uint64_t offset) : MemoryBytes(bytes), offset_(offset) {}
    bool readAt(std::uint64_t offset, qsizetype length, char* into) override {
        // Matches just a read that starts exactly at `offset_`; reads starting elsewhere go
        // through, so the headers and resource directory can still be parsed. On a refusal the
        // buffer is left untouched.
        return offset != offset_ && MemoryBytes::readAt(offset, length, into);
    }

private:
    std::uint64_t offset_;
};

} // namespace

// The resource is first located through an intact reader, because its offset is what the failing
// reader has to be told.
TEST(VersionReader, AResourceThatCannotBeCopied) {
    const QByteArray file = fixtures::bytes("plain.dll");
    MemoryBytes whole(file);
    const std::optional<FileRange> resource = findVersionResource(whole);
    ASSERT_TRUE(resource);
    // A cross-check by another route: PeLayout searches the file for the UTF-16 key and steps back
    // over the six header bytes before it.
    EXPECT_EQ(qsizetype(resource->offset), fixtures::PeLayout::of(file).versionResource);
    // The view owns no bytes, so `file` has to stay alive while this reader is in use.
    FailingAt failing(file, resource->offset);
    try {
        TVerInfoRes info("plain.dll", failing);
        ADD_FAILURE() << "no exception";
    } catch (const EVerInfoError& error) {
        EXPECT_STREQ(error.what(), "Cannot obtain version info.");
    }
}

TEST(VersionBlock, SubBlockPaths) {
    const QByteArray file = fixtures::bytes("plain.dll");
    MemoryBytes whole(file);
    const std::optional<FileRange> resource = findVersionResource(whole);
    ASSERT_TRUE(resource);
    const QByteArray block = file.mid(qsizetype(resource->offset), resource->size);
    // Language 0x0804 and then code page 0x04B0, both low byte first; together they spell the
    // string table key 080404B0.
    const QByteArray translation("\x04\x08\xB0\x04", 4);
    // A row with neither expectation set checks merely that the path is found.
    const struct {
        const char16_t* path;
        std::optional<QByteArray> binary;
        std::optional<QString> text;
    } cases[] = {
        {u"\\", std::nullopt, std::nullopt}, // checked below: the fixed file information
        {u"\\VarFileInfo\\Translation", translation, std::nullopt},
        {u"\\\\varfileinfo\\\\TRANSLATION\\", translation, std::nullopt},
        {u"VarFileInfo\\Translation", translation, std::nullopt},
        {u"\\StringFileInfo\\080404b0\\CompanyName", std::nullopt, QStringLiteral("Tarvonel 测试")},
        {u"\\StringFileInfo\\080404B0\\Comments", std::nullopt, QString()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(QString::fromUtf16(entry.path).toStdString());
        const std::optional<versionblock::Value> value = versionblock::query(block, entry.path);
        ASSERT_TRUE(value);
        if (entry.binary) {
            EXPECT_EQ(value->bytes.toByteArray(), *entry.binary);
        }
        // An expected empty string still counts as set, so the Comments row requires a node that
        // exists with empty text, unlike a path that is not found.
        if (entry.text) {
            EXPECT_EQ(versionblock::text(*value), *entry.text);
        }
    }
    const std::optional<versionblock::Value> fixed = versionblock::query(block, u"\\");
    ASSERT_TRUE(fixed);
    // Thirteen 32-bit words, 13 * 4 = 52 bytes.
    EXPECT_EQ(fixed->bytes.size(), 52);
    EXPECT_EQ(fixtures::u32(fixed->bytes.toByteArray(), 0), 0xFEEF04BDu);
    // These go below a node that holds a value, name a table that is not there, or give just the
    // start of a key: "Var" must not match VarFileInfo, nor "CompanyNam" CompanyName.
    for (const char16_t* missing : {u"\\VarFileInfo\\Translation\\More", u"\\StringFileInfo\\04090000\\CompanyName",
                                    u"\\Var", u"\\StringFileInfo\\080404B0\\CompanyNam"})
        EXPECT_FALSE(versionblock::query(block, missing)) << QString::fromUtf16(missing).toStdString();
    // With no bytes there is no root node, so even the root path gives nothing.
    EXPECT_FALSE(versionblock::query({}, u"\\"));
}
