#include "versioninfo/VersionBlock.h"

#include <QList>

#include <algorithm>

#include "text/Gbk.h"
#include "versioninfo/LittleEndian.h"

namespace tarvonel::versionblock {

namespace {

using littleendian::u16;

qsizetype headerSize(Layout layout) {
    return layout == Layout::Win32 ? 6 : 4; // wLength, wValueLength and, in Win32 trees, wType
}

qsizetype unitSize(Layout layout) {
    return layout == Layout::Win32 ? 2 : 1;
}

std::uint16_t unitAt(QByteArrayView block, qsizetype at, Layout layout) {
    return layout == Layout::Win32 ? u16(block, at) : std::uint8_t(block[at]);
}

qsizetype alignedTo4(qsizetype at) {
    return (at + 3) & ~qsizetype(3);
}

struct Node {
    qsizetype end = 0;  // the node's bytes end here (never past its parent)
    qsizetype next = 0; // where the next sibling starts
    qsizetype keyStart = 0;
    qsizetype keyLength = 0; // in units of the layout: UTF-16 units or bytes
    Value value;
    qsizetype childrenStart = 0;
};

// The node at `start`, within [start, limit); nothing when it cannot even hold its header.
std::optional<Node> nodeAt(QByteArrayView block, qsizetype start, qsizetype limit, Layout layout) {
    const qsizetype header = headerSize(layout);
    const qsizetype unit = unitSize(layout);
    if (start < 0 || limit - start < header)
        return std::nullopt;
    const qsizetype length = u16(block, start);
    if (length < header)
        return std::nullopt;
    Node node;
    node.end = std::min(start + length, limit);
    node.next = alignedTo4(start + length);
    node.keyStart = start + header;
    qsizetype at = node.keyStart;
    while (at + unit <= node.end && unitAt(block, at, layout) != 0)
        at += unit;
    node.keyLength = (at - node.keyStart) / unit;

    const qsizetype valueStart = alignedTo4(at + unit);
    // Any type but binary (0) is text, as the system reads it; a Win32 text value counts UTF-16
    // units, every other value bytes.
    const bool isText = layout == Layout::Win32 && u16(block, start + 4) != 0;
    const qsizetype valueLength = qsizetype(u16(block, start + 2)) * (isText ? 2 : 1);
    const qsizetype valueEnd = std::min(valueStart + valueLength, node.end);
    node.value.layout = layout;
    node.value.isText = isText;
    if (valueStart < valueEnd)
        node.value.bytes = block.sliced(valueStart, valueEnd - valueStart);
    node.childrenStart = alignedTo4(valueStart + valueLength);
    return node;
}

bool keyIs(QByteArrayView block, const Node& node, QStringView wanted, Layout layout) {
    if (layout == Layout::Win16) {
        const QString key = text::fromGbk(block.sliced(node.keyStart, node.keyLength).toByteArray());
        return key.compare(wanted, Qt::CaseInsensitive) == 0;
    }
    if (node.keyLength != wanted.size())
        return false;
    QString key(node.keyLength, Qt::Uninitialized);
    for (qsizetype i = 0; i < node.keyLength; ++i)
        key[i] = QChar(u16(block, node.keyStart + 2 * i));
    return key.compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Value> query(QByteArrayView block, QStringView subBlock, Layout layout) {
    std::optional<Node> node = nodeAt(block, 0, block.size(), layout);
    if (!node)
        return std::nullopt;
    for (QStringView key : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        // Each sibling starts at least 4 bytes after the one before: the walk ends within the node.
        std::optional<Node> found;
        for (qsizetype at = node->childrenStart; !found;) {
            std::optional<Node> child = nodeAt(block, at, node->end, layout);
            if (!child)
                return std::nullopt;
            if (keyIs(block, *child, key, layout))
                found = child;
            at = child->next;
        }
        node = found;
    }
    return node->value;
}

QString text(const Value& value) {
    if (value.layout == Layout::Win16) {
        const qsizetype zero = value.bytes.indexOf('\0');
        return text::fromGbk(value.bytes.first(zero < 0 ? value.bytes.size() : zero).toByteArray());
    }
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
