/*
 * Reads the version resource of a file once, at construction, and answers later queries from the
 * bytes kept in memory. Building runs in a fixed order: the resource and its translation table,
 * then the fixed file information, then the flags, each step relying on what was stored before it.
 * The first two steps throw when their data is missing, so a finished object has a full fixed
 * block to read numbers from. String queries join the first translation and a name into a path and
 * look that up in the buffer.
 */
#include "versioninfo/TVerInfoRes.h"

#include "text/Gbk.h"
#include "versioninfo/FileBytes.h"
#include "versioninfo/LittleEndian.h"
#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionResource.h"

namespace tarvonel {

namespace {

// Thirteen 32-bit words. The highest position used below is 8, so a block that passes the size
// check covers the fields read from it.
constexpr qsizetype fixedFileInfoSize = 52;

// Word positions in the fixed file information.
enum FixedField {
    // Positions count 32-bit words: FileVersionMS is word 2 and so starts at byte 8.
    FileVersionMS = 2,
    FileVersionLS = 3,
    ProductVersionMS = 4,
    ProductVersionLS = 5,
    FileFlagsMask = 6,
    FileFlagsField = 7,
    FileOS = 8,
};

struct FlagName {
    std::uint32_t bit;
    const char* name;
};
// Listing order; the patched (4) and inferred (16) bits have no name.
constexpr FlagName flagTable[] = {
    {0x02, "Pre-release"},
    {0x08, "Private build"},
    {0x20, "Special build"},
    {0x01, "Debug"},
};

struct OsName {
    std::uint32_t value;
    const char* text;
};
// Matched by the whole value and not bit by bit: 0x40004 needs its own entry beside 0x40000 and
// 0x00004, and an unlisted mix such as 0x10003 ends as "Unknown".
constexpr OsName osTable[] = {
    {0x00000, "Unknown"},
    {0x00001, "Designed for 16-bit Windows"},
    {0x00002, "Designed for 16-bit PM"},
    {0x00003, "Designed for 32-bit PM"},
    {0x00004, "Designed for 32-bit Windows"},
    {0x10000, "Designed for MS-DOS"},
    {0x10001, "Designed for 16-bit Windows, running on MS-DOS"},
    {0x10004, "Designed for Win32 API, running on MS-DOS"},
    {0x20000, "Designed for 16-bit OS/2"},
    {0x20002, "Designed for 16-bit PM, running on 16-bit OS/2"},
    {0x30000, "Designed for 32-bit OS/2"},
    {0x30003, "Designed for 32-bit PM, running on 32-bit OS/2"},
    {0x40000, "Designed for Windows NT"},
    {0x40004, "Designed for Win32 API, running on Windows/NT"},
};

// Pads to four digits, as the names of string tables are written: 0x4B0 becomes "04B0".
QString hex4(std::uint16_t value) {
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

// What the ANSI functions hand out: the text through code page 936, where a lone surrogate,
// which no code page holds, becomes "?".
QString asAnsi(QString text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A proper pair is stepped over as a whole, so its second half is not taken for a lone
        // surrogate.
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (text.at(at).isSurrogate())
            text[at] = u'?';
    }
    return text::fromGbk(text::toGbk(text));
}

} // namespace

// Each argument packs two 16-bit parts, the higher one first: 0x000A0000 and 0x4A610001 give
// "10.0.19041.1".
QString VersionToString(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(mostSignificant >> 16)
        .arg(mostSignificant & 0xFFFF)
        .arg(leastSignificant >> 16)
        .arg(leastSignificant & 0xFFFF);
}

// The file is a local and closes when the constructor ends, so whatever later queries need must be
// in memory by then.
TVerInfoRes::TVerInfoRes(const QString& fileName) : FFileName(fileName) {
    FileBytes file(fileName);
    build(file);
}

TVerInfoRes::TVerInfoRes(const QString& fileName, ByteSource& file) : FFileName(fileName) {
    build(file);
}

TVerInfoRes::~TVerInfoRes() = default;

void TVerInfoRes::build(ByteSource& file) {
    ReadVersionInfo(file);
    ReadFixedFileInfo();
    ReadFileFlags();
}

void TVerInfoRes::ReadVersionInfo(ByteSource& file) {
    const std::optional<FileRange> resource = findVersionResource(file);
    FHandle = 0; // the size step of the system's reader hands out no handle either
    FSize = resource ? static_cast<std::int32_t>(resource->size) : 0;
    // No resource and one of size zero are treated alike.
    if (FSize <= 0)
        throw ENoVerInfoError("No Version Info Available.");
    // Stored for the later queries too: the buffer can be walked only with the layout, Win16 or
    // Win32, it was found in.
    FLayout = resource->layout;
    FBuffer = QByteArray(FSize, Qt::Uninitialized);
    // The buffer starts uninitialized, so a read that fails must not go on to the queries.
    if (!file.readAt(resource->offset, FSize, FBuffer.data()))
        throw EVerInfoError("Cannot obtain version info.");
    const std::optional<versionblock::Value> translation =
        versionblock::query(FBuffer, u"\\VarFileInfo\\Translation", FLayout);
    if (!translation)
        throw EVerInfoError("No language info.");
    FTranslation = translation->bytes; // its length is not checked here; the string queries check it
}

void TVerInfoRes::ReadFixedFileInfo() {
    const std::optional<versionblock::Value> root = versionblock::query(FBuffer, u"\\", FLayout);
    // A longer root value is accepted and cut to 52 bytes; a shorter one throws, which lets
    // fixedField do without a check.
    if (!root || root->bytes.size() < fixedFileInfoSize)
        throw eNoFixeVerInfo("No fixed file info");
    FFixedFileInfo = root->bytes.first(fixedFileInfoSize);
}

void TVerInfoRes::ReadFileFlags() {
    // The mask tells which flag bits count. With flags 0x03 and mask 0x01 only "Debug" is listed.
    const std::uint32_t flags = fixedField(FileFlagsField) & fixedField(FileFlagsMask);
    for (const FlagName& flag : flagTable)
        if (flags & flag.bit)
            FFileFlags.append(QString::fromLatin1(flag.name));
}

// `index` must be between 0 and 12, and the fixed block must already be stored.
std::uint32_t TVerInfoRes::fixedField(int index) const {
    return littleendian::u32(FFixedFileInfo, index * 4);
}

QString TVerInfoRes::GetPredefinedString(std::uint8_t index) const {
    if (index >= std::size(PredefinedStringNames))
        return {};
    return GetString(QString::fromLatin1(PredefinedStringNames[index]));
}

QString TVerInfoRes::GetString(const QString& name) const {
    // Only the first translation is ever tried; a table too short for one entry names no strings.
    if (FTranslation.size() < 4)
        return {};
    // The language word comes first, then the code page: 0x0804 and 0x04B0 with the name "Author"
    // give \StringFileInfo\080404B0\Author.
    QString subBlock = QStringLiteral("\\StringFileInfo\\") + hex4(littleendian::u16(FTranslation, 0)) +
                       hex4(littleendian::u16(FTranslation, 2)) + u'\\' + name;
    // The path is a zero-terminated text: a name holding a zero ends there.
    if (const qsizetype zero = subBlock.indexOf(QChar(0)); zero >= 0)
        subBlock.truncate(zero);
    const std::optional<versionblock::Value> value = versionblock::query(FBuffer, subBlock, FLayout);
    // A string that is absent and one that is empty both come back empty, so the caller cannot
    // tell them apart.
    return value ? asAnsi(versionblock::text(*value)) : QString();
}

QString TVerInfoRes::GetFileVersion() const {
    return VersionToString(fixedField(FileVersionMS), fixedField(FileVersionLS));
}

QString TVerInfoRes::GetProductVersion() const {
    return VersionToString(fixedField(ProductVersionMS), fixedField(ProductVersionLS));
}

QString TVerInfoRes::GetFileOS() const {
    const std::uint32_t os = fixedField(FileOS);
    for (const OsName& entry : osTable)
        if (entry.value == os)
            return QString::fromLatin1(entry.text);
    return QStringLiteral("Unknown");
}

} // namespace tarvonel
