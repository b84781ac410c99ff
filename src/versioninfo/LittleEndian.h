#pragma once

#include <QByteArrayView>

#include <cstdint>

// Little-endian fields of Windows file formats, read from a byte view; the caller checks the bounds.
namespace tarvonel::littleendian {

inline std::uint16_t u16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                 << 8);
}

inline std::uint32_t u32(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

} // namespace tarvonel::littleendian
