#pragma once

#include <cstdint>
#include <optional>

#include "versioninfo/VersionBlock.h"

namespace tarvonel {

class ByteSource;

// The tree inside a version resource measures itself in 16 bits: bytes past that are never looked at.
inline constexpr std::uint32_t largestVersionTree = 0xFFFF;

// Where a version resource's bytes lie in the file, and how its tree is laid out.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    versionblock::Layout layout = versionblock::Layout::Win32;
};

// The version resource of an executable, as the system's version functions find it: type 16 and
// name 1 only. PE files (PE32 or PE32+, any machine) hold a Win32 tree, 16-bit NE files a Win16
// one. Nothing for any other file, a file without that resource, or one whose headers point
// outside the file.
std::optional<FileRange> findVersionResource(ByteSource& file);

} // namespace tarvonel
