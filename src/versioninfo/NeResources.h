#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "versioninfo/VersionResource.h"

namespace tarvonel {

inline constexpr qsizetype neHeaderSize = 64;

// The version resource of a 16-bit NE file whose "NE" header, already read as `header`, starts at
// `headerOffset`, found through its resource table: type 16, name 1.
std::optional<FileRange> findNeVersionResource(ByteSource& file, std::uint64_t headerOffset, const QByteArray& header);

} // namespace tarvonel
