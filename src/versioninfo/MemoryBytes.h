#pragma once

#include <QByteArrayView>

#include <cstring>

#include "versioninfo/ByteSource.h"

namespace tarvonel {

// Bytes already in memory, read through the same bounds as a file (tests, fuzzing).
class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(QByteArrayView bytes) : bytes_(bytes) {}

    std::uint64_t size() const override { return static_cast<std::uint64_t>(bytes_.size()); }
    bool readAt(std::uint64_t offset, qsizetype length, char* into) override {
        if (length < 0 || offset > size() || static_cast<std::uint64_t>(length) > size() - offset)
            return false;
        if (length > 0)
            std::memcpy(into, bytes_.data() + offset, static_cast<size_t>(length));
        return true;
    }

private:
    QByteArrayView bytes_;
};

} // namespace tarvonel
