#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "text/Gbk.h"
#include "versioninfo/VersionBlock.h"
#include "versioninfo/VersionFixtures.h"

// Small files with version resources built byte by byte in the tests: version trees in both
// layouts, PE files with any resource directory, and 16-bit NE files (no tool of the machine
// makes those).
namespace versionbuilders {

using tarvonel::versionblock::Layout;

inline void append16(QByteArray& bytes, std::uint32_t value) {
    bytes.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
}
inline void append32(QByteArray& bytes, std::uint32_t value) {
    append16(bytes, value & 0xFFFF);
    append16(bytes, value >> 16);
}
using versionfixtures::put16;
using versionfixtures::put32;
inline void padTo(QByteArray& bytes, qsizetype alignment) {
    while (bytes.size() % alignment != 0)
        bytes.append('\0');
}

// ---- version trees ------------------------------------------------------------------------------

// A node of a version tree; `build` lays it out in either layout.
struct Node {
    QString key;
    std::optional<QString> text; // a text value, zero-terminated
    QByteArray binary;           // else a binary value (may be empty)
    std::uint16_t type = 1;      // the Win32 type word of a text node
    std::vector<Node> children;
};

inline QByteArray build(const Node& node, Layout layout) {
    const bool win32 = layout == Layout::Win32;
    QByteArray bytes;
    append16(bytes, 0); // wLength, set at the end
    QByteArray value;
    std::uint32_t valueLength = 0;
    if (node.text) {
        if (win32) {
            value = QByteArray(reinterpret_cast<const char*>(node.text->utf16()), node.text->size() * 2);
            value.append(2, '\0');
            valueLength = std::uint32_t(node.text->size() + 1); // in UTF-16 units
        } else {
            value = tarvonel::text::toGbk(*node.text) + '\0';
            valueLength = std::uint32_t(value.size());
        }
    } else {
        value = node.binary;
        valueLength = std::uint32_t(value.size());
    }
    append16(bytes, valueLength);
    if (win32) {
        append16(bytes, node.text ? node.type : 0);
        bytes.append(reinterpret_cast<const char*>(node.key.utf16()), node.key.size() * 2).append(2, '\0');
    } else {
        bytes.append(tarvonel::text::toGbk(node.key)).append('\0');
    }
    padTo(bytes, 4);
    bytes.append(value);
    for (const Node& child : node.children) {
        padTo(bytes, 4);
        bytes.append(build(child, layout));
    }
    put16(bytes, 0, std::uint32_t(bytes.size()));
    return bytes;
}

struct Fixed {
    std::uint32_t fileVersionMS = 0x00010002;
    std::uint32_t fileVersionLS = 0x00030004;
    std::uint32_t productVersionMS = 0x00050006;
    std::uint32_t productVersionLS = 0x00070008;
    std::uint32_t flagsMask = 0x3F;
    std::uint32_t flags = 0;
    std::uint32_t os = 4;
};

// The 52 bytes of the fixed file information.
inline QByteArray fixedInfo(const Fixed& fixed) {
    QByteArray bytes;
    for (std::uint32_t word :
         {0xFEEF04BDu, 0x00010000u, fixed.fileVersionMS, fixed.fileVersionLS, fixed.productVersionMS,
          fixed.productVersionLS, fixed.flagsMask, fixed.flags, fixed.os, 1u, 0u, 0u, 0u})
        append32(bytes, word);
    return bytes;
}

inline QByteArray translation(std::uint16_t language, std::uint16_t codePage) {
    QByteArray bytes;
    append16(bytes, language);
    append16(bytes, codePage);
    return bytes;
}

struct Tree {
    Fixed fixed;
    QString table = QStringLiteral("080404B0"); // the string table's key
    std::vector<std::pair<QString, QString>> strings;
    std::uint16_t stringType = 1;
    std::optional<QByteArray> translation = versionbuilders::translation(0x0804, 0x04B0); // nothing: none
    bool withFixed = true;
};

// VS_VERSION_INFO with its fixed information, one string table and the translation table.
inline QByteArray versionTree(const Tree& tree, Layout layout) {
    Node table{tree.table, std::nullopt, {}, 1, {}};
    for (const auto& [key, value] : tree.strings)
        table.children.push_back(Node{key, value, {}, tree.stringType, {}});
    Node root{
        QStringLiteral("VS_VERSION_INFO"), std::nullopt, tree.withFixed ? fixedInfo(tree.fixed) : QByteArray(), 0, {}};
    root.children.push_back(Node{QStringLiteral("StringFileInfo"), std::nullopt, {}, 1, {table}});
    if (tree.translation) {
        Node var{QStringLiteral("VarFileInfo"), std::nullopt, {}, 1, {}};
        var.children.push_back(Node{QStringLiteral("Translation"), std::nullopt, *tree.translation, 0, {}});
        root.children.push_back(var);
    }
    return build(root, layout);
}

// ---- PE files -----------------------------------------------------------------------------------

struct PeResource {
    std::uint32_t type = 16;
    std::variant<std::uint32_t, QString> name = 1u;
    std::uint32_t language = 0;
    QByteArray data;
    std::uint32_t declaredExtra = 0; // the data entry says this many bytes more than the data holds
};

// A PE32 file with one section, ".rsrc", that holds exactly the resource directory and the data
// (no padding), followed by `after` in the file.
inline QByteArray peFile(const std::vector<PeResource>& resources, const QByteArray& after = {}) {
    constexpr std::uint32_t sectionRva = 0x1000;
    constexpr std::uint32_t sectionOffset = 0x200;
    // type -> name -> indices into `resources`, names before IDs as the format sorts them.
    using Name = std::pair<int, QString>; // (0, name) for a name, (1, number) for an ID
    std::map<std::uint32_t, std::map<Name, std::vector<std::size_t>>> tree;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const auto& name = resources[i].name;
        const Name key = std::holds_alternative<QString>(name)
                             ? Name{0, std::get<QString>(name)}
                             : Name{1, QString::number(std::get<std::uint32_t>(name)).rightJustified(10, u'0')};
        tree[resources[i].type][key].push_back(i);
    }
    auto directorySize = [](std::size_t entries) { return std::uint32_t(16 + 8 * entries); };
    // Offsets within the section: directories, then data entries, then names, then data.
    std::uint32_t at = directorySize(tree.size());
    std::map<std::uint32_t, std::uint32_t> nameDirectory;
    std::map<std::pair<std::uint32_t, Name>, std::uint32_t> languageDirectory;
    for (const auto& [type, names] : tree) {
        nameDirectory[type] = at;
        at += directorySize(names.size());
        for (const auto& [name, indices] : names) {
            languageDirectory[{type, name}] = at;
            at += directorySize(indices.size());
        }
    }
    std::vector<std::uint32_t> dataEntry(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i, at += 16)
        dataEntry[i] = at;
    std::map<QString, std::uint32_t> nameString;
    for (const auto& [type, names] : tree)
        for (const auto& [name, indices] : names)
            if (name.first == 0 && !nameString.count(name.second)) {
                nameString[name.second] = at;
                at += std::uint32_t(2 + 2 * name.second.size());
            }
    std::vector<std::uint32_t> dataAt(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        at = (at + 3) & ~3u;
        dataAt[i] = at;
        at += std::uint32_t(resources[i].data.size());
    }

    QByteArray section(qsizetype(at), '\0');
    auto writeDirectory = [&](std::uint32_t offset, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries,
                              int named) {
        put16(section, offset + 12, std::uint32_t(named));
        put16(section, offset + 14, std::uint32_t(entries.size() - std::size_t(named)));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            put32(section, offset + 16 + 8 * qsizetype(i), entries[i].first);
            put32(section, offset + 20 + 8 * qsizetype(i), entries[i].second);
        }
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> types;
    for (const auto& [type, names] : tree)
        types.push_back({type, 0x80000000u | nameDirectory[type]});
    writeDirectory(0, types, 0);
    for (const auto& [type, names] : tree) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
        int named = 0;
        for (const auto& [name, indices] : names) {
            const std::uint32_t id = name.first == 0 ? 0x80000000u | nameString[name.second] : name.second.toUInt();
            named += name.first == 0 ? 1 : 0;
            entries.push_back({id, 0x80000000u | languageDirectory[{type, name}]});
            std::vector<std::pair<std::uint32_t, std::uint32_t>> languages;
            for (std::size_t i : indices)
                languages.push_back({resources[i].language, dataEntry[i]});
            writeDirectory(languageDirectory[{type, name}], languages, 0);
        }
        writeDirectory(nameDirectory[type], entries, named);
    }
    for (const auto& [name, offset] : nameString) {
        put16(section, offset, std::uint32_t(name.size()));
        for (qsizetype i = 0; i < name.size(); ++i)
            put16(section, offset + 2 + 2 * i, name.at(i).unicode());
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        put32(section, dataEntry[i], sectionRva + dataAt[i]);
        put32(section, dataEntry[i] + 4, std::uint32_t(resources[i].data.size()) + resources[i].declaredExtra);
        section.replace(dataAt[i], resources[i].data.size(), resources[i].data);
    }

    QByteArray file(64, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, 0x40);
    file.append("PE\0\0", 4);
    append16(file, 0x14C); // i386
    append16(file, 1);     // one section
    append32(file, 0);
    append32(file, 0);
    append32(file, 0);
    append16(file, 224); // the optional header of PE32 with 16 data directories
    append16(file, 0x2102);
    QByteArray optional(224, '\0');
    put16(optional, 0, 0x10B);
    put32(optional, 92, 16);
    put32(optional, 96 + 2 * 8, sectionRva);
    put32(optional, 96 + 2 * 8 + 4, std::uint32_t(section.size()));
    file.append(optional);
    QByteArray header(40, '\0');
    header.replace(0, 5, ".rsrc");
    put32(header, 8, std::uint32_t(section.size()));
    put32(header, 12, sectionRva);
    put32(header, 16, std::uint32_t(section.size()));
    put32(header, 20, sectionOffset);
    put32(header, 36, 0x40000040u);
    file.append(header);
    file.append(QByteArray(sectionOffset - file.size(), '\0'));
    return file + section + after;
}

// ---- 16-bit NE files ----------------------------------------------------------------------------

struct NeResource {
    std::uint16_t type = 0x8000 | 16; // integer IDs carry the high bit
    std::uint16_t name = 0x8000 | 1;
    QByteArray data;
};

// A 16-bit NE file with only a resource table: each resource at its own unit of 1 << `shift`
// bytes; the last one padded to its unit unless `padLast` is false.
inline QByteArray neFile(const std::vector<NeResource>& resources, std::uint16_t shift = 4, bool padLast = true) {
    constexpr qsizetype neAt = 0x40;
    const qsizetype unit = qsizetype(1) << shift;
    QByteArray table;
    append16(table, shift);
    std::vector<qsizetype> nameInfo;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        // One type entry per run of the same type.
        if (i == 0 || resources[i].type != resources[i - 1].type) {
            std::size_t count = 0;
            while (i + count < resources.size() && resources[i + count].type == resources[i].type)
                ++count;
            append16(table, resources[i].type);
            append16(table, std::uint32_t(count));
            append32(table, 0);
        }
        nameInfo.push_back(table.size());
        table.append(QByteArray(12, '\0'));
        put16(table, table.size() - 12 + 4, 0x30);              // flags: moveable, pure
        put16(table, table.size() - 12 + 6, resources[i].name); // ID
    }
    append16(table, 0);
    table.append('\0'); // an empty resident name table follows

    QByteArray file(neAt, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, neAt);
    QByteArray header(64, '\0');
    header[0] = 'N';
    header[1] = 'E';
    put16(header, 0x24, 64);                                   // resource table
    put16(header, 0x26, std::uint32_t(64 + table.size() - 1)); // resident names
    put16(header, 0x36, 2);                                    // target: Windows
    file.append(header);
    const qsizetype tableAt = file.size();
    file.append(table);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        padTo(file, unit);
        const qsizetype units = (resources[i].data.size() + unit - 1) / unit;
        put16(file, tableAt + nameInfo[i], std::uint32_t(file.size() / unit));
        put16(file, tableAt + nameInfo[i] + 2, std::uint32_t(units));
        file.append(resources[i].data);
        if (padLast || i + 1 < resources.size())
            padTo(file, unit);
    }
    return file;
}

} // namespace versionbuilders
