#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace tarvonel {

// The bytes of a file, read only where asked: a reader of headers never reads a file of gigabytes whole.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes from `offset` into `into`; false when they are not all there.
    virtual bool readAt(std::uint64_t offset, qsizetype length, char* into) = 0;
};

// `length` bytes from `offset`, or nothing when they are not all in the file.
inline std::optional<QByteArray> readBytes(ByteSource& file, std::uint64_t offset, std::uint64_t length) {
    const std::uint64_t size = file.size();
    if (offset > size || length > size - offset)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!file.readAt(offset, bytes.size(), bytes.data()))
        return std::nullopt;
    return bytes;
}

} // namespace tarvonel
