/*
 * Feeds damaged and very large files to the version reader and checks that each ends in a known
 * result. The first test cuts fixtures at every length, the second changes one header, directory
 * or node field at a time; both go through readFrom, which turns the reader's exceptions into an
 * Outcome. The last test puts the resource beyond 3 GB and counts how much is read. Offsets for
 * the damage are taken from the intact fixture, so they stay right whatever a change does to the
 * file.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "versioninfo/FileBytes.h"
#include "versioninfo/MemoryBytes.h"
#include "versioninfo/VersionResource.h"
#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionFixtures.h"

using namespace tarvonel;
namespace fixtures = versionfixtures;

namespace {

// The three failures correspond to the reader's three exception types; Read means that the
// constructor and both getters finished without one of them.
enum class Outcome { NoVersionInfo, NoLanguageInfo, NoFixedInfo, Read };

struct Result {
    Outcome outcome = Outcome::Read;
    QString fileVersion;
    QString companyName;
};

// Reads from memory, so thousands of variants need no file on disk. The view does not own its
// bytes; the caller's array has to outlive the call. An exception of another type is not caught
// here and fails the test.
Result readFrom(QByteArrayView bytes) {
    MemoryBytes source(bytes);
    try {
        const TVerInfoRes info("copy", source);
        return {Outcome::Read, info.GetFileVersion(), info.GetPredefinedString(0)};
    } catch (const ENoVerInfoError&) {
        return {Outcome::NoVersionInfo, {}, {}};
    } catch (const EVerInfoError& error) {
        // The message is checked as well, so another error of this type cannot pass for missing
        // language information.
        EXPECT_STREQ(error.what(), "No language info.");
        return {Outcome::NoLanguageInfo, {}, {}};
    } catch (const eNoFixeVerInfo&) {
        return {Outcome::NoFixedInfo, {}, {}};
    }
}

} // namespace

// Every prefix of a file: a cut anywhere before the end of the version resource leaves no version
// information; any longer prefix reads the same as the whole file.
TEST(HostileFiles, EveryTruncatedCopy) {
    for (const char* name : {"plain.dll", "second.dll", "strings.exe"}) {
        SCOPED_TRACE(name);
        const QByteArray file = fixtures::bytes(name);
        const fixtures::PeLayout layout = fixtures::PeLayout::of(file);
        // The first 16-bit word of the version resource is its total length, so adding it to the
        // start gives the first offset after it.
        const qsizetype resourceEnd = layout.versionResource + qsizetype(fixtures::u16(file, layout.versionResource));
        ASSERT_GT(layout.versionResource, 0);
        const Result whole = readFrom(file);
        ASSERT_EQ(whole.outcome, Outcome::Read);
        // Starts with the empty file and stops one byte short of the full one, which has been read
        // already. A cut exactly at resourceEnd still holds the whole resource and must read.
        for (qsizetype length = 0; length < file.size(); ++length) {
            const Result cut = readFrom(QByteArrayView(file).first(length));
            if (length < resourceEnd) {
                ASSERT_EQ(cut.outcome, Outcome::NoVersionInfo) << "cut at " << length;
            } else {
                ASSERT_EQ(cut.outcome, Outcome::Read) << "cut at " << length;
                ASSERT_EQ(cut.fileVersion, whole.fileVersion);
                ASSERT_EQ(cut.companyName, whole.companyName);
            }
        }
    }
}

// Damage in the headers and directories leaves no version information. Damage inside the resource
// either loses the language information or still reads, in which case the company name shows how
// far the strings survived.
TEST(HostileFiles, CorruptedHeadersDirectoriesAndNodes) {
    using fixtures::PeLayout;
    using fixtures::put16;
    using fixtures::put32;
    const QByteArray original = fixtures::bytes("plain.dll");
    const PeLayout at = PeLayout::of(original);
    ASSERT_GT(at.dataEntry, 0);
    // The directory header takes 16 bytes, then come entries of 8: an id and, at +4, an offset
    // from the start of the directory. The high bit of that offset marks another table, so
    // 0x80000000 leads back to the root table at offset 0.
    const qsizetype firstTypeEntry = at.resourceDirectory + 16;
    // A node starts with its length, then its value's length at +2, and its key at +6. The root
    // key VS_VERSION_INFO is 15 units or 30 bytes long, so root + 6 + 30 is its closing zero.
    // Writing four bytes there also overwrites the padding and joins the key to the value.
    const qsizetype root = at.versionResource;
    const qsizetype stringFileInfo = fixtures::nodeWithKey(original, QStringLiteral("StringFileInfo"));
    const qsizetype companyName = fixtures::nodeWithKey(original, QStringLiteral("CompanyName"));
    const qsizetype varFileInfo = fixtures::nodeWithKey(original, QStringLiteral("VarFileInfo"));
    const qsizetype translation = fixtures::nodeWithKey(original, QStringLiteral("Translation"));
    ASSERT_EQ(fixtures::u32(original, firstTypeEntry), 16u); // the version type is the only one

    const struct {
        const char* what;
        std::function<void(QByteArray&)> corrupt;
        Outcome outcome;
        // Compared only when the outcome is Read; the other cases leave it empty.
        QString companyName;
    } cases[] = {
        {"PE header offset past the end",
         [&](QByteArray& f) { put32(f, 0x3C, 0xFFFFFFF0); },
         Outcome::NoVersionInfo,
         {}},
        {"PE header offset into itself", [&](QByteArray& f) { put32(f, 0x3C, 0x3A); }, Outcome::NoVersionInfo, {}},
        {"no PE signature", [&](QByteArray& f) { f[at.peHeader + 1] = 'X'; }, Outcome::NoVersionInfo, {}},
        {"ROM image magic", [&](QByteArray& f) { put16(f, at.optionalHeader, 0x107); }, Outcome::NoVersionInfo, {}},
        {"optional header longer than the file",
         [&](QByteArray& f) { put16(f, at.peHeader + 20, 0xFFFF); },
         Outcome::NoVersionInfo,
         {}},
        {"65535 sections", [&](QByteArray& f) { put16(f, at.peHeader + 6, 0xFFFF); }, Outcome::NoVersionInfo, {}},
        {"no section", [&](QByteArray& f) { put16(f, at.peHeader + 6, 0); }, Outcome::NoVersionInfo, {}},
        {"two data directories",
         [&](QByteArray& f) {
             // The count of data directories lies at 108 in a 64-bit optional header (magic 0x20B)
             // and at 92 in a 32-bit one. The resource directory has index 2, so a count of 2 just
             // leaves it out.
             put32(f, at.optionalHeader + (fixtures::u16(f, at.optionalHeader) == 0x20B ? 108 : 92), 2);
         },
         Outcome::NoVersionInfo,
         {}},
        {"resource section of no size",
         [&](QByteArray& f) { put32(f, at.resourceSectionHeader + 16, 0); },
         Outcome::NoVersionInfo,
         {}},
        {"resource section past the end",
         [&](QByteArray& f) { put32(f, at.resourceSectionHeader + 20, 0xFFFFFE00); },
         Outcome::NoVersionInfo,
         {}},
        {"65535 type entries",
         [&](QByteArray& f) { put16(f, at.resourceDirectory + 14, 0xFFFF); },
         Outcome::NoVersionInfo,
         {}},
        {"type table pointing at itself",
         [&](QByteArray& f) { put32(f, firstTypeEntry + 4, 0x80000000); },
         Outcome::NoVersionInfo,
         {}},
        {"type entry pointing past the section",
         [&](QByteArray& f) { put32(f, firstTypeEntry + 4, 0xFFFFFFFF); },
         Outcome::NoVersionInfo,
         {}},
        {"type entry naming data, not a table",
         [&](QByteArray& f) { put32(f, firstTypeEntry + 4, 0x10); },
         Outcome::NoVersionInfo,
         {}},
        {"resource of 4 GB",
         [&](QByteArray& f) { put32(f, at.dataEntry + 4, 0xFFFFFFFF); },
         Outcome::NoVersionInfo,
         {}},
        {"resource of no size", [&](QByteArray& f) { put32(f, at.dataEntry + 4, 0); }, Outcome::NoVersionInfo, {}},
        {"resource outside every section",
         [&](QByteArray& f) { put32(f, at.dataEntry, 0x7FFFFFF0); },
         Outcome::NoVersionInfo,
         {}},
        {"root of no length", [&](QByteArray& f) { put16(f, root, 0); }, Outcome::NoLanguageInfo, {}},
        {"root longer than the resource", [&](QByteArray& f) { put16(f, root, 0xFFFF); }, Outcome::Read,
         QStringLiteral("Tarvonel 测试")},
        {"root key running into its value",
         [&](QByteArray& f) { put32(f, root + 6 + 30, 0x00580058); },
         Outcome::NoLanguageInfo,
         {}},
        {"fixed information of 65535 bytes",
         [&](QByteArray& f) { put16(f, root + 2, 0xFFFF); },
         Outcome::NoLanguageInfo,
         {}},
        {"string value of 65535 units", [&](QByteArray& f) { put16(f, companyName + 2, 0xFFFF); }, Outcome::Read,
         QStringLiteral("Tarvonel 测试")},
        // The value starts after the header and the padded key (6 + 24 + 2); its zero follows 11 units.
        {"string value without its end", [&](QByteArray& f) { put16(f, companyName + 32 + 2 * 11, 'Z'); },
         Outcome::Read, QStringLiteral("Tarvonel 测试Z")},
        {"string table of no length", [&](QByteArray& f) { put16(f, stringFileInfo, 0); }, Outcome::NoLanguageInfo, {}},
        {"string table of 6 bytes", [&](QByteArray& f) { put16(f, stringFileInfo, 6); }, Outcome::NoLanguageInfo, {}},
        {"translation table of no length",
         [&](QByteArray& f) { put16(f, varFileInfo, 0); },
         Outcome::NoLanguageInfo,
         {}},
        {"translation of no entry", [&](QByteArray& f) { put16(f, translation + 2, 0); }, Outcome::Read, QString()},
        {"translation of two bytes", [&](QByteArray& f) { put16(f, translation + 2, 2); }, Outcome::Read, QString()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Every case starts from an intact copy, so damage does not add up; the first write
        // detaches it from the original.
        QByteArray file = original;
        entry.corrupt(file);
        // A change that wrote the bytes already there would test nothing.
        ASSERT_NE(file, original);
        const Result result = readFrom(file);
        EXPECT_EQ(result.outcome, entry.outcome);
        if (entry.outcome == Outcome::Read) {
            // The file version comes from the fixed information, so it must survive wherever the
            // file still reads, even when no string can be found.
            EXPECT_EQ(result.fileVersion, QStringLiteral("2.0.0.1"));
            EXPECT_EQ(result.companyName, entry.companyName);
        }
    }
}

namespace {

// Passes each read on to the real file and counts it first, by the length asked for, so a failed
// read counts too.
class CountingFile : public FileBytes {
public:
    using FileBytes::FileBytes;
    bool readAt(std::uint64_t offset, qsizetype length, char* into) override {
        ++reads;
        bytesRead += length;
        return FileBytes::readAt(offset, length, into);
    }
    int reads = 0;
    qint64 bytesRead = 0;
};

} // namespace

// A file of 3 GB whose resources lie past 2^31 bytes: offsets are unsigned, and only the headers,
// the directories and the resource are read.
TEST(HostileFiles, ResourcesPastTwoGigabytesOfAFileReadInPlace) {
    QTemporaryDir dir;
    QByteArray file = fixtures::bytes("plain.dll");
    const fixtures::PeLayout layout = fixtures::PeLayout::of(file);
    // In a section header, +20 is the section's offset in the file and +16 its size there.
    const qsizetype rawOffset = fixtures::u32(file, layout.resourceSectionHeader + 20);
    const qsizetype rawSize = fixtures::u32(file, layout.resourceSectionHeader + 16);
    const QByteArray section = file.mid(rawOffset, rawSize);
    // Exactly 3 GB, 3221225472, which is above the signed 32-bit limit of 2147483647.
    constexpr std::uint32_t farOffset = 0xC0000000u;
    // Only the place in the file moves. The section's address in memory stays, so the resource
    // addresses still lead into it.
    fixtures::put32(file, layout.resourceSectionHeader + 20, farOffset);

    const QString path = dir.filePath("huge.dll");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(file), file.size());
    ASSERT_TRUE(out.seek(farOffset)); // the gap stays a hole: no disk space is used
    ASSERT_EQ(out.write(section), section.size());
    out.close();

    CountingFile source(path);
    ASSERT_TRUE(source.isOpen());
    ASSERT_GT(source.size(), std::uint64_t(farOffset));
    const TVerInfoRes info(path, source);
    EXPECT_EQ(info.GetPredefinedString(0), QStringLiteral("Tarvonel 测试"));
    // Checked after the string lookup, so the limits cover parsing and lookup together. 4096 bytes
    // leave no room for scanning the gap.
    EXPECT_LE(source.bytesRead, 4096);
    EXPECT_LE(source.reads, 12);

    // The same file through the reader's own file access.
    EXPECT_EQ(TVerInfoRes(path).GetFileVersion(), QStringLiteral("2.0.0.1"));
}
