#pragma once

#include <cstdint>
#include <optional>

namespace tarvonel {

class ByteSource;

// Where a resource's bytes lie in the file.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

// The version resource of a PE file (PE32 or PE32+, any machine), found through the resource
// directory: type 16, name 1 (else the first name), the neutral language first. Nothing for a file
// that is not a PE file, has no version resource, or whose headers point outside the file.
std::optional<FileRange> findVersionResource(ByteSource& file);

} // namespace tarvonel
