#pragma once

#include <QtGlobal>

#include <cstdint>

namespace tarvonel {

// The bytes of a file, read only where asked: a reader of headers never reads a file of gigabytes whole.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes from `offset` into `into`; false when they are not all there.
    virtual bool readAt(std::uint64_t offset, qsizetype length, char* into) = 0;
};

} // namespace tarvonel
