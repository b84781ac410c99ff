#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Questions to a version resource's tree (VS_VERSIONINFO: nodes of length, value length, key,
// value and children, each on a 4-byte boundary), asked by a path of keys separated by
// backslashes: "\" the root's value, "\VarFileInfo\Translation", "\StringFileInfo\080404B0\CompanyName".
namespace tarvonel::versionblock {

enum class Layout {
    Win32, // a type word after the lengths, UTF-16 keys and texts, text lengths in UTF-16 units
    Win16, // 16-bit executables: no type word, keys and texts in the ANSI code page, lengths in bytes
};

struct Value {
    QByteArrayView bytes; // inside the block
    Layout layout = Layout::Win32;
    bool isText = false; // Win32: the node's type is not 0 (binary)
};

// The value of the node the path names, keys matched without regard to case; nothing when a key
// is missing. Every length is taken only within the block and within the node around it.
std::optional<Value> query(QByteArrayView block, QStringView subBlock, Layout layout = Layout::Win32);

// A text value up to its terminating zero (or its end): UTF-16 in a Win32 tree, code page 936 in a Win16 one.
QString text(const Value& value);

} // namespace tarvonel::versionblock
