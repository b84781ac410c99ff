#include "versioninfo/PeResources.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <vector>

#include "versioninfo/ByteSource.h"
#include "versioninfo/LittleEndian.h"

namespace tarvonel {

namespace {

using littleendian::u16;
using littleendian::u32;

constexpr std::uint32_t versionResourceType = 16;
constexpr std::uint32_t versionResourceName = 1;
// The languages the system's version functions try, in order, for a program on a Simplified
// Chinese desktop: they ask the loader for the neutral language (FindResource, LANG_NEUTRAL /
// SUBLANG_NEUTRAL), which tries neutral, then the thread's and the user's language (0x0804), then
// that language with a neutral sublanguage (0x0004), then the system's (the same two), then US
// English, and at last the first entry of the directory. This is the order of the loader's
// LdrFindResource_U as Wine's ntdll (resource.c, find_entry) reproduces it; under Wine with a zh_CN
// locale, GetFileVersionInfo on a file with 0x0004 and 0x0409 takes 0x0004.
constexpr std::array<std::uint32_t, 4> preferredLanguages = {0x0000, 0x0804, 0x0004, 0x0409};
// Masked off before a target is used as an offset; the remaining 31 bits count from the start of
// the resource directory.
constexpr std::uint32_t highBit = 0x80000000u;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

struct DirectoryEntry {
    std::uint32_t name = 0;   // an ID, or with the high bit the offset of a name
    std::uint32_t target = 0; // with the high bit a subdirectory, else a data entry
};

class PeImage {
public:
    explicit PeImage(ByteSource& file) : file_(file) {}

    bool readHeaders(std::uint64_t peOffset, const QByteArray& pe);
    std::optional<FileRange> versionResource();

private:
    std::optional<QByteArray> readAt(std::uint64_t offset, std::uint64_t length) {
        return readBytes(file_, offset, length);
    }
    // The file offset of `length` bytes at `rva`, all inside one section's data and the file.
    std::optional<std::uint64_t> fileOffset(std::uint64_t rva, std::uint64_t length) const;
    std::optional<QByteArray> readRva(std::uint64_t rva, std::uint64_t length);
    std::optional<std::vector<DirectoryEntry>> directory(std::uint32_t offset);

    // Borrowed, not owned: the source must outlive the image.
    ByteSource& file_;
    std::vector<Section> sections_;
    // Base for the offsets inside the resource tree; not zero once the headers were read
    // successfully.
    std::uint32_t resourceRva_ = 0;
};

// `pe` must hold the signature and the 20-byte file header, 24 bytes in all. The optional header
// and the section table are read from the file, because their length follows from fields in `pe`.
bool PeImage::readHeaders(std::uint64_t peOffset, const QByteArray& pe) {
    if (pe.size() < 24 || !pe.startsWith(QByteArrayView("PE\0\0", 4)))
        return false;
    const std::uint16_t sectionCount = u16(pe, 6);
    const std::uint16_t optionalSize = u16(pe, 20);
    const std::optional<QByteArray> optional = readAt(peOffset + 24, optionalSize);
    if (!optional || optional->size() < 2)
        return false;

    // Where the count of data directories lies: PE32 (0x10B) and PE32+ (0x20B) differ.
    const std::uint16_t magic = u16(*optional, 0);
    if (magic != 0x10B && magic != 0x20B)
        return false;
    const qsizetype countAt = magic == 0x10B ? 92 : 108;
    // Each directory takes 8 bytes, an address and a size, right after the count. Resources have
    // index 2, so PE32 keeps their address at 96 + 16 = 112 and needs at least 120 bytes of
    // optional header.
    const qsizetype directoriesAt = countAt + 4;
    constexpr qsizetype resourceDirectory = 2;
    if (optional->size() < directoriesAt + (resourceDirectory + 1) * 8 || u32(*optional, countAt) <= resourceDirectory)
        return false;
    resourceRva_ = u32(*optional, directoriesAt + resourceDirectory * 8);
    if (resourceRva_ == 0)
        return false;

    // The sections start after the declared size of the optional header, whatever its magic, at 40
    // bytes each. The read gives the whole table or nothing, so the loop below never meets a
    // partial entry.
    const std::optional<QByteArray> table = readAt(peOffset + 24 + optionalSize, std::uint64_t(sectionCount) * 40);
    if (!table)
        return false;
    sections_.reserve(sectionCount);
    for (qsizetype at = 0; at < table->size(); at += 40)
        sections_.push_back({u32(*table, at + 12), u32(*table, at + 16), u32(*table, at + 20)});
    return true;
}

// With a section at 0x3000, raw offset 0x1200 and raw size 0x400, the address 0x3010 lies 0x10
// into it and maps to 0x1210.
std::optional<std::uint64_t> PeImage::fileOffset(std::uint64_t rva, std::uint64_t length) const {
    for (const Section& section : sections_) {
        if (rva < section.virtualAddress)
            continue;
        const std::uint64_t into = rva - section.virtualAddress;
        // The raw size is the limit, since only that much of a section is stored in the file.
        // Comparing with what is left after `into` avoids a sum that could overflow.
        if (into >= section.rawSize || length > section.rawSize - into)
            continue;
        const std::uint64_t offset = section.rawOffset + into;
        const std::uint64_t size = file_.size();
        // The first section that holds the range decides; when its data runs past the end of the
        // file, no later section is tried.
        if (offset > size || length > size - offset)
            return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

std::optional<QByteArray> PeImage::readRva(std::uint64_t rva, std::uint64_t length) {
    const std::optional<std::uint64_t> offset = fileOffset(rva, length);
    if (!offset)
        return std::nullopt;
    return readAt(*offset, length);
}

std::optional<std::vector<DirectoryEntry>> PeImage::directory(std::uint32_t offset) {
    const std::uint64_t tableRva = std::uint64_t(resourceRva_) + offset;
    const std::optional<QByteArray> header = readRva(tableRva, 16);
    if (!header)
        return std::nullopt;
    // Named entries and ID entries are counted apart but stored as one run, so both are read
    // together. The sum is taken in 32 bits because two 16-bit counts can exceed 65535.
    const std::uint32_t count = std::uint32_t(u16(*header, 12)) + u16(*header, 14);
    const std::optional<QByteArray> table = readRva(tableRva + 16, std::uint64_t(count) * 8);
    if (!table)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    entries.reserve(count);
    for (qsizetype at = 0; at < table->size(); at += 8)
        entries.push_back({u32(*table, at), u32(*table, at + 4)});
    return entries;
}

// The whole word is compared, so an entry with a text name, whose high bit is set, never matches a
// small ID. The first of duplicates wins, and the pointer is good only as long as `entries` is.
const DirectoryEntry* entryWithId(const std::vector<DirectoryEntry>& entries, std::uint32_t id) {
    for (const DirectoryEntry& entry : entries)
        if (entry.name == id)
            return &entry;
    return nullptr;
}

std::optional<FileRange> PeImage::versionResource() {
    // Three levels, type, name and language, each walked once: no loop can come back to a table.
    const auto types = directory(0);
    if (!types)
        return std::nullopt;
    const DirectoryEntry* type = entryWithId(*types, versionResourceType);
    if (!type || !(type->target & highBit))
        return std::nullopt;

    // Only name 1: the system finds no version information under another number or a name.
    const auto names = directory(type->target & ~highBit);
    if (!names)
        return std::nullopt;
    const DirectoryEntry* name = entryWithId(*names, versionResourceName);
    if (!name || !(name->target & highBit))
        return std::nullopt;

    const auto languages = directory(name->target & ~highBit);
    if (!languages || languages->empty())
        return std::nullopt;
    // The first preference that is present is kept, whatever the order of the table; failing all
    // three, the first entry listed is taken.
    const DirectoryEntry* language = nullptr;
    for (std::uint32_t preferred : preferredLanguages)
        if (!language)
            language = entryWithId(*languages, preferred);
    if (!language)
        language = &languages->front();
    if (language->target & highBit)
        return std::nullopt;

    // The target is an offset within the resource directory, but the data entry found there holds
    // an image address, so the lookup of the data itself adds no base.
    const std::optional<QByteArray> data = readRva(std::uint64_t(resourceRva_) + language->target, 16);
    if (!data)
        return std::nullopt;
    // Capped before the range is checked: a resource that declares more is still accepted when its
    // first `largestVersionTree` bytes are in the file.
    const std::uint32_t size = std::min(u32(*data, 4), largestVersionTree);
    if (size == 0)
        return std::nullopt;
    const std::optional<std::uint64_t> offset = fileOffset(u32(*data, 0), size);
    if (!offset)
        return std::nullopt;
    return FileRange{*offset, size, versionblock::Layout::Win32};
}

} // namespace

// Headers that do not parse and a file with no version resource give the same empty answer.
std::optional<FileRange> findPeVersionResource(ByteSource& file, std::uint64_t headerOffset, const QByteArray& header) {
    PeImage image(file);
    if (!image.readHeaders(headerOffset, header))
        return std::nullopt;
    return image.versionResource();
}

} // namespace tarvonel
