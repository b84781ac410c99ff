#include "versioninfo/NeResources.h"

#include <QByteArray>

#include <algorithm>

#include "versioninfo/ByteSource.h"
#include "versioninfo/LittleEndian.h"

namespace tarvonel {

namespace {

using littleendian::u16;

// Integer IDs in the resource table carry the high bit.
constexpr std::uint16_t versionResourceType = 0x8000 | 16;
constexpr std::uint16_t versionResourceName = 0x8000 | 1;
constexpr qsizetype resourceTableField = 0x24;      // offsets from the NE header
constexpr qsizetype residentNamesField = 0x26;      // the table that follows the resource table
constexpr qsizetype typeInfoSize = 8;               // type ID, count, reserved
constexpr qsizetype nameInfoSize = 12;              // offset, length, flags, ID, handle, usage
constexpr std::uint16_t largestAlignmentShift = 16; // offsets and lengths are 16-bit counts of units

} // namespace

std::optional<FileRange> findNeVersionResource(ByteSource& file, std::uint64_t headerOffset, const QByteArray& header) {
    if (header.size() < neHeaderSize)
        return std::nullopt;
    const std::uint16_t tableStart = u16(header, resourceTableField);
    const std::uint16_t tableEnd = u16(header, residentNamesField);
    if (tableEnd <= tableStart)
        return std::nullopt;
    const std::optional<QByteArray> table = readBytes(file, headerOffset + tableStart, tableEnd - tableStart);
    if (!table || table->size() < 2)
        return std::nullopt;
    const std::uint16_t shift = u16(*table, 0);
    if (shift > largestAlignmentShift)
        return std::nullopt;

    // Type entries, each followed by its names, up to a type ID of 0; everything within the table.
    for (qsizetype at = 2; at + 2 <= table->size();) {
        const std::uint16_t type = u16(*table, at);
        if (type == 0 || at + typeInfoSize > table->size())
            return std::nullopt;
        const qsizetype names = at + typeInfoSize;
        const qsizetype count = u16(*table, at + 2);
        if (names + count * nameInfoSize > table->size())
            return std::nullopt;
        if (type == versionResourceType) {
            for (qsizetype name = names; name < names + count * nameInfoSize; name += nameInfoSize) {
                if (u16(*table, name + 6) != versionResourceName)
                    continue;
                const std::uint64_t unit = std::uint64_t(1) << shift;
                const std::uint64_t offset = std::uint64_t(u16(*table, name)) << shift;
                const std::uint64_t length = std::uint64_t(u16(*table, name + 2)) << shift;
                // The length counts whole units: the last one may end with the file.
                if (offset >= file.size() || length == 0)
                    return std::nullopt;
                const std::uint64_t available = file.size() - offset;
                if (length > available && length - available >= unit)
                    return std::nullopt;
                const std::uint64_t size = std::min({length, available, std::uint64_t(largestVersionTree)});
                return FileRange{offset, std::uint32_t(size), versionblock::Layout::Win16};
            }
            return std::nullopt;
        }
        at = names + count * nameInfoSize;
    }
    return std::nullopt;
}

} // namespace tarvonel
