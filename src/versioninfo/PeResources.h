#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "versioninfo/VersionResource.h"

namespace tarvonel {

// The version resource of a PE file whose "PE\0\0" header starts at `headerOffset` (its first
// bytes already read as `header`), found through the resource directory: type 16, name 1, the
// neutral language first.
std::optional<FileRange> findPeVersionResource(ByteSource& file, std::uint64_t headerOffset, const QByteArray& header);

} // namespace tarvonel
