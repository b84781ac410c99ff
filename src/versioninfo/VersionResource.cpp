#include "versioninfo/VersionResource.h"

#include <algorithm>

#include "versioninfo/ByteSource.h"
#include "versioninfo/LittleEndian.h"
#include "versioninfo/NeResources.h"
#include "versioninfo/PeResources.h"

namespace tarvonel {

std::optional<FileRange> findVersionResource(ByteSource& file) {
    // Both kinds start with an MS-DOS header whose field at 0x3C says where the real header lies.
    const std::optional<QByteArray> dos = readBytes(file, 0, 64);
    if (!dos || !dos->startsWith("MZ"))
        return std::nullopt;
    // One read for the header of either kind (the NE header is the longer one), shorter at the end of the file.
    const std::uint64_t headerOffset = littleendian::u32(*dos, 0x3C);
    if (headerOffset >= file.size())
        return std::nullopt;
    const std::optional<QByteArray> header =
        readBytes(file, headerOffset, std::min<std::uint64_t>(neHeaderSize, file.size() - headerOffset));
    if (!header)
        return std::nullopt;
    if (header->startsWith("NE"))
        return findNeVersionResource(file, headerOffset, *header);
    return findPeVersionResource(file, headerOffset, *header);
}

} // namespace tarvonel
