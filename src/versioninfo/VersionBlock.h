#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Questions to a version resource's tree (VS_VERSIONINFO: nodes of length, value length, type,
// UTF-16 key, value and children, each on a 4-byte boundary), asked by a path of keys separated
// by backslashes: "\" the root's value, "\VarFileInfo\Translation", "\StringFileInfo\080404B0\CompanyName".
namespace tarvonel::versionblock {

struct Value {
    QByteArrayView bytes; // inside the block
    bool isText = false;  // UTF-16 text rather than binary data
};

// The value of the node the path names, keys matched without regard to case; nothing when a key
// is missing. Every length is taken only within the block and within the node around it.
std::optional<Value> query(QByteArrayView block, QStringView subBlock);

// A text value up to its terminating zero (or its end).
QString text(const Value& value);

} // namespace tarvonel::versionblock
