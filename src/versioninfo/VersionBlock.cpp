#include "versioninfo/VersionBlock.h"

#include <QList>

#include <algorithm>

#include "versioninfo/LittleEndian.h"

namespace tarvonel::versionblock {

namespace {

using littleendian::u16;

constexpr qsizetype headerSize = 6; // wLength, wValueLength, wType

qsizetype alignedTo4(qsizetype at) {
    return (at + 3) & ~qsizetype(3);
}

struct Node {
    qsizetype end = 0;  // the node's bytes end here (never past its parent)
    qsizetype next = 0; // where the next sibling starts
    qsizetype keyStart = 0;
    qsizetype keyLength = 0; // in UTF-16 units
    Value value;
    qsizetype childrenStart = 0;
};

// The node at `start`, within [start, limit); nothing when it cannot even hold its header.
std::optional<Node> nodeAt(QByteArrayView block, qsizetype start, qsizetype limit) {
    if (start < 0 || limit - start < headerSize)
        return std::nullopt;
    const qsizetype length = u16(block, start);
    if (length < headerSize)
        return std::nullopt;
    Node node;
    node.end = std::min(start + length, limit);
    node.next = alignedTo4(start + length);
    node.keyStart = start + headerSize;
    qsizetype at = node.keyStart;
    while (at + 2 <= node.end && u16(block, at) != 0)
        at += 2;
    node.keyLength = (at - node.keyStart) / 2;

    const qsizetype valueStart = alignedTo4(at + 2);
    const bool isText = u16(block, start + 4) == 1;
    // A text value counts UTF-16 units, a binary one bytes.
    const qsizetype valueLength = qsizetype(u16(block, start + 2)) * (isText ? 2 : 1);
    const qsizetype valueEnd = std::min(valueStart + valueLength, node.end);
    node.value.isText = isText;
    if (valueStart < valueEnd)
        node.value.bytes = block.sliced(valueStart, valueEnd - valueStart);
    node.childrenStart = alignedTo4(valueStart + valueLength);
    return node;
}

bool keyIs(QByteArrayView block, const Node& node, QStringView wanted) {
    if (node.keyLength != wanted.size())
        return false;
    QString key(node.keyLength, Qt::Uninitialized);
    for (qsizetype i = 0; i < node.keyLength; ++i)
        key[i] = QChar(u16(block, node.keyStart + 2 * i));
    return key.compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Value> query(QByteArrayView block, QStringView subBlock) {
    std::optional<Node> node = nodeAt(block, 0, block.size());
    if (!node)
        return std::nullopt;
    for (QStringView key : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        // Each sibling starts at least 8 bytes after the one before: the walk ends within the node.
        std::optional<Node> found;
        for (qsizetype at = node->childrenStart; !found;) {
            std::optional<Node> child = nodeAt(block, at, node->end);
            if (!child)
                return std::nullopt;
            if (keyIs(block, *child, key))
                found = child;
            at = child->next;
        }
        node = found;
    }
    return node->value;
}

QString text(const Value& value) {
    QString result;
    for (qsizetype at = 0; at + 2 <= value.bytes.size(); at += 2) {
        const char16_t unit = u16(value.bytes, at);
        if (unit == 0)
            break;
        result.append(QChar(unit));
    }
    return result;
}

} // namespace tarvonel::versionblock
