#include "platform/linux/ProcMaps.h"

#include <QSet>

namespace tarvonel::platform::linux_detail {

namespace {

// Address, permissions, offset, device and inode come before the path.
constexpr int kFieldsBeforePath = 5;

qsizetype skipBlanks(QByteArrayView line, qsizetype at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
    return at;
}

bool parseInode(QByteArrayView text, std::uint64_t& inode) {
    if (text.isEmpty())
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    inode = value;
    return true;
}

// The kernel shows a line feed in a path as "\012" so that each mapping keeps to one line.
QByteArray unescapedPath(QByteArrayView shown) {
    QByteArray path = shown.toByteArray();
    path.replace("\\012", "\n");
    return path;
}

bool parseLine(QByteArrayView line, MappedFile& file) {
    qsizetype at = 0;
    QByteArrayView field;
    for (int index = 0; index < kFieldsBeforePath; ++index) {
        at = skipBlanks(line, at);
        const qsizetype start = at;
        while (at < line.size() && line[at] != ' ')
            ++at;
        field = line.sliced(start, at - start);
        if (field.isEmpty())
            return false;
    }
    if (!parseInode(field, file.inode))
        return false;
    // The path runs to the line end, blanks included; only the padding before it is dropped.
    const QByteArrayView path = line.sliced(skipBlanks(line, at));
    if (!path.startsWith('/'))
        return false;
    file.path = unescapedPath(path);
    return true;
}

} // namespace

std::vector<MappedFile> parseMappedFiles(QByteArrayView maps) {
    std::vector<MappedFile> files;
    QSet<QByteArray> seen;
    qsizetype start = 0;
    while (start < maps.size()) {
        qsizetype end = maps.indexOf('\n', start);
        if (end < 0)
            end = maps.size();
        MappedFile file;
        if (parseLine(maps.sliced(start, end - start), file) && !seen.contains(file.path)) {
            seen.insert(file.path);
            files.push_back(std::move(file));
        }
        start = end + 1;
    }
    return files;
}

} // namespace tarvonel::platform::linux_detail
