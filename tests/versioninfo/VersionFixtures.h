#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// The PE files that tests/versioninfo/fixtures builds at build time, and what corrupting copies
// of them needs: where their parts lie, and little-endian fields to read and overwrite.
namespace versionfixtures {

inline QString path(const QString& name) {
    return QStringLiteral(TARVONEL_VERSION_FIXTURES "/") + name;
}

inline QByteArray bytes(const QString& name) {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::uint32_t u16(const QByteArray& bytes, qsizetype at) {
    return std::uint8_t(bytes[at]) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8;
}
inline std::uint32_t u32(const QByteArray& bytes, qsizetype at) {
    return u16(bytes, at) | u16(bytes, at + 2) << 16;
}
inline void put16(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8 & 0xFF);
}
inline void put32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

inline QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The node of the version tree whose key is `key` (the first one): where its header starts.
inline qsizetype nodeWithKey(const QByteArray& file, const QString& key) {
    const qsizetype at = file.indexOf(utf16(key) + QByteArray(2, '\0'));
    return at < 0 ? -1 : at - 6;
}

// The parts of a fixture: the linker puts the resource directory at the start of ".rsrc".
struct PeLayout {
    qsizetype peHeader = 0;
    qsizetype optionalHeader = 0;
    qsizetype sectionTable = 0;
    qsizetype resourceSectionHeader = -1;
    qsizetype resourceDirectory = 0;
    qsizetype dataEntry = -1;
    qsizetype versionResource = -1;

    static PeLayout of(const QByteArray& file) {
        PeLayout layout;
        layout.peHeader = u32(file, 0x3C);
        layout.optionalHeader = layout.peHeader + 24;
        layout.sectionTable = layout.optionalHeader + u16(file, layout.peHeader + 20);
        const qsizetype sections = u16(file, layout.peHeader + 6);
        for (qsizetype i = 0; i < sections; ++i)
            if (file.mid(layout.sectionTable + 40 * i, 8).startsWith(".rsrc"))
                layout.resourceSectionHeader = layout.sectionTable + 40 * i;
        if (layout.resourceSectionHeader < 0)
            return layout;
        const std::uint32_t sectionRva = u32(file, layout.resourceSectionHeader + 12);
        layout.resourceDirectory = u32(file, layout.resourceSectionHeader + 20);
        layout.versionResource = nodeWithKey(file, QStringLiteral("VS_VERSION_INFO"));
        if (layout.versionResource < 0)
            return layout;
        QByteArray rva(4, '\0');
        put32(rva, 0, sectionRva + std::uint32_t(layout.versionResource - layout.resourceDirectory));
        layout.dataEntry = file.indexOf(rva, layout.resourceDirectory);
        return layout;
    }
};

} // namespace versionfixtures
