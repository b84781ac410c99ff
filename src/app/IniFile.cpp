#include "app/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "text/Gbk.h"
#include "text/TextTrim.h"
#include "text/Wtf8.h"

namespace tarvonel {

namespace {

// The lines are kept as the bytes of code page 936, or, for a file in UTF-16, as WTF-8. In both,
// bytes up to 0x20 are single characters (trail bytes of code page 936 start at 0x40), so blanks
// can be told at the byte level. The same holds for '=' (0x3D), never part of a double-byte
// character; '[' and ']' can be trail bytes and are looked for only in decoded text.
bool isBlankByte(char byte) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and double-byte
    // text would count as blank.
    return static_cast<unsigned char>(byte) <= 0x20;
}

bool isBlankLine(const QByteArray& line) {
    return std::all_of(line.begin(), line.end(), isBlankByte);
}

QString foldedName(const QString& name) {
    return text::trimBlanks(name).toCaseFolded();
}

// A line ends at CR LF, at a CR alone or at an LF alone, as the profile routines read it.
qsizetype lineEndLength(const QByteArray& line) {
    if (line.endsWith("\r\n"))
        return 2;
    return line.endsWith('\r') || line.endsWith('\n') ? 1 : 0;
}

QByteArray lineText(const QByteArray& line) {
    return line.left(line.size() - lineEndLength(line));
}

QByteArray lineEnd(const QByteArray& line) {
    return line.right(lineEndLength(line));
}

// The length of the line starting at `start`, its line break included.
qsizetype lineLength(const QByteArray& contents, qsizetype start) {
    const char* begin = contents.constData() + start;
    const char* end = contents.constData() + contents.size();
    const char* lineBreak = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    if (lineBreak == end)
        return end - begin;
    // The check against the end comes before the look at the next byte, so a CR as the last byte
    // counts as a line break of length 1.
    const bool crLf = *lineBreak == '\r' && lineBreak + 1 != end && lineBreak[1] == '\n';
    return lineBreak - begin + (crLf ? 2 : 1);
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString foldedName;
};

const QByteArray utf16Mark("\xff\xfe", 2);

QString decoded(IniFile::Encoding encoding, QByteArrayView bytes) {
    return encoding == IniFile::Encoding::Utf16 ? text::fromWtf8(bytes) : text::fromGbk(bytes.toByteArray());
}

QByteArray encoded(IniFile::Encoding encoding, const QString& text) {
    return encoding == IniFile::Encoding::Utf16 ? text::toWtf8(text) : text::toGbk(text);
}

// What the profile routines return is a C string: a NUL ends the value.
QString beforeNul(QString value) {
    const qsizetype nul = value.indexOf(QChar(u'\0'));
    if (nul >= 0)
        value.truncate(nul);
    return value;
}

ParsedLine parseLine(IniFile::Encoding encoding, const QByteArray& line) {
    // A line holds no CR or LF but its own line break, which is a blank at its end.
    qsizetype first = 0;
    while (first < line.size() && isBlankByte(line.at(first)))
        ++first;
    if (first < line.size() && line.at(first) == '[') {
        // A line opening with '[' is a section or nothing, never a key. The name runs to the last
        // ']', so "[App]x]" is the section "App]x".
        const QString name = decoded(encoding, lineText(line).mid(first + 1));
        const qsizetype close = name.lastIndexOf(u']');
        if (close < 0)
            return {};
        return {LineKind::Section, foldedName(name.left(close))};
    }
    const qsizetype equals = line.indexOf('=', first);
    if (equals < 0)
        return {};
    return {LineKind::Key, foldedName(decoded(encoding, line.mid(first, equals - first)))};
}

// A line break inside a value would start a new line of the file when read back.
QString asOneLine(QString value) {
    // Each character is replaced by itself, so a CR LF pair becomes two spaces.
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return value;
}

QString unquoted(const QString& value) {
    // One matching pair is removed, so ""a"" becomes "a". The size check keeps a lone quote, which
    // is front and back at once, from being taken for a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString limited(QString value) {
    if (value.size() <= IniFile::maxValueLength)
        return value;
    qsizetype length = IniFile::maxValueLength;
    // If the cut would fall inside a surrogate pair, the whole pair is dropped and 2046 characters
    // remain, not half a character.
    if (value.at(length - 1).isHighSurrogate())
        --length;
    value.truncate(length);
    return value;
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Parses the whole text or nothing: "12a" and "1 2" give no value. The sign comes before the
// prefix, so "-$10" is -16.
std::optional<int> parseInteger(const QString& value) {
    qsizetype at = 0;
    bool negative = false;
    if (at < value.size() && (value.at(at) == u'-' || value.at(at) == u'+')) {
        negative = value.at(at) == u'-';
        ++at;
    }
    bool hex = false;
    if (value.mid(at, 1) == u"$") {
        hex = true;
        at += 1;
    } else if (value.mid(at, 2).compare(u"0x", Qt::CaseInsensitive) == 0) {
        hex = true;
        at += 2;
    }
    // Catches the empty text as well as a sign or prefix with no digits after it, such as "-" or
    // "0x".
    if (at >= value.size())
        return std::nullopt;
    const int base = hex ? 16 : 10;
    // Hexadecimal takes all 32 bits and wraps into the signed range ("$FFFFFFFF" is -1).
    const std::uint64_t limit = hex ? std::numeric_limits<std::uint32_t>::max()
                                    : std::uint64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; at < value.size(); ++at) {
        const int digit = hexDigit(value.at(at));
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // The limit is tested after each digit, so the magnitude is at most 0xFFFFFFFF before the
        // next step and cannot overflow 64 bits, however long the text.
        magnitude = magnitude * base + std::uint64_t(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    if (hex) {
        std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = 0u - bits;
        return static_cast<int>(bits);
    }
    // Negating in 64 bits lets "-2147483648" through: its magnitude, 2147483648, does not fit an
    // int, but the negated value does.
    return negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
}

// i written in decimal without leading zeros, within the non-negative int range.
std::optional<int> canonicalIndex(QStringView digits) {
    // The largest int has ten digits, so a longer text cannot fit, and ten digits cannot overflow
    // the 64-bit sum. "0" is accepted, "07" is not.
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == u'0'))
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

// A file that opens with the UTF-16 LE byte-order mark is read, and written back, in UTF-16, as
// the profile routines do; an odd byte at its end is kept as it is.
IniFile::IniFile(const QByteArray& contents) {
    QByteArray lines = contents;
    if (contents.startsWith(utf16Mark)) {
        encoding_ = Encoding::Utf16;
        const qsizetype units = (contents.size() - utf16Mark.size()) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const auto low = static_cast<unsigned char>(contents[utf16Mark.size() + 2 * i]);
            const auto high = static_cast<unsigned char>(contents[utf16Mark.size() + 2 * i + 1]);
            text[i] = QChar(char16_t(high << 8 | low));
        }
        lines = text::toWtf8(text);
        oddByte_ = contents.mid(utf16Mark.size() + 2 * units);
    }
    for (qsizetype start = 0; start < lines.size();) {
        const qsizetype length = lineLength(lines, start);
        addParsedLine(lines.mid(start, length));
        start += length;
    }
}

void IniFile::addParsedLine(QByteArray line) {
    if (!isBlankLine(line)) {
        ParsedLine parsed = parseLine(encoding_, line);
        if (parsed.kind == LineKind::Section) {
            if (!sections_.contains(parsed.foldedName))
                sections_.insert(parsed.foldedName, blocks_.size());
            blocks_.emplace_back();
            blocks_.back().lines.push_back(std::move(line));
            return;
        }
        if (blocks_.empty())
            blocks_.emplace_back();
        Block& block = blocks_.back();
        std::move(block.trailingBlanks.begin(), block.trailingBlanks.end(), std::back_inserter(block.lines));
        block.trailingBlanks.clear();
        if (parsed.kind == LineKind::Key && !block.keys.contains(parsed.foldedName))
            block.keys.insert(parsed.foldedName, block.lines.size());
        block.lines.push_back(std::move(line));
        return;
    }
    if (blocks_.empty())
        blocks_.emplace_back();
    blocks_.back().trailingBlanks.push_back(std::move(line));
}

// The pointer leads into the block's own line vector, so it must be used before the next write,
// which may move or replace lines.
const QByteArray* IniFile::findKeyLine(const QString& section, const QString& key) const {
    const auto foundSection = sections_.constFind(foldedName(section));
    if (foundSection == sections_.cend())
        return nullptr;
    const Block& block = blocks_[*foundSection];
    const auto foundKey = block.keys.constFind(foldedName(key));
    if (foundKey == block.keys.cend())
        return nullptr;
    return &block.lines[*foundKey];
}

std::optional<QString> IniFile::readValue(const QString& section, const QString& key) const {
    const QByteArray* line = findKeyLine(section, key);
    if (line == nullptr)
        return std::nullopt;
    const QString value = text::trimBlanks(beforeNul(decoded(encoding_, lineText(*line).mid(line->indexOf('=') + 1))));
    return limited(unquoted(value));
}

std::optional<QByteArray> IniFile::readBytes(const QString& section, const QString& key) const {
    const QByteArray* line = findKeyLine(section, key);
    if (line == nullptr)
        return std::nullopt;
    QByteArray value = lineText(*line).mid(line->indexOf('=') + 1);
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value.truncate(nul);
    while (!value.isEmpty() && isBlankByte(value.front()))
        value.remove(0, 1);
    while (!value.isEmpty() && isBlankByte(value.back()))
        value.chop(1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    return readValue(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> value = readValue(section, key);
    if (!value)
        return defaultValue;
    return parseInteger(*value).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    // Words are not understood: "true" is no number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::terminateLastLine() {
    if (blocks_.empty())
        return;
    Block& last = blocks_.back();
    // The file's last line is among the trailing blanks if there are any, otherwise among the
    // block's lines.
    std::vector<QByteArray>& lines = last.trailingBlanks.empty() ? last.lines : last.trailingBlanks;
    if (lines.empty() || lines.back().endsWith('\n'))
        return;
    // After a lone CR, adding LF completes the pair; adding CR LF would create an extra blank
    // line.
    lines.back().append(lines.back().endsWith('\r') ? "\n" : "\r\n");
}

void IniFile::appendToBlock(std::size_t blockIndex, const QString& foldedKey, QByteArray line) {
    Block& block = blocks_[blockIndex];
    // Only the file's last line can lack a line break. If blank lines follow, or another block
    // does, the line before the new key is already ended.
    if (blockIndex + 1 == blocks_.size() && block.trailingBlanks.empty())
        terminateLastLine();
    block.keys.insert(foldedKey, block.lines.size());
    block.lines.push_back(std::move(line));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeLine(section, key, encoded(encoding_, asOneLine(value)));
}

void IniFile::writeBytes(const QString& section, const QString& key, QByteArray value) {
    if (encoding_ == Encoding::Utf16) {
        writeString(section, key, text::fromWtf8(value));
        return;
    }
    value.replace('\r', ' ').replace('\n', ' ');
    writeLine(section, key, value);
}

void IniFile::writeLine(const QString& section, const QString& key, const QByteArray& valueBytes) {
    const QString sectionName = foldedName(section);
    const QString keyName = foldedName(key);
    const QByteArray newLine = encoded(encoding_, text::trimBlanks(key)) + '=' + valueBytes + "\r\n";

    const auto foundSection = sections_.constFind(sectionName);
    if (foundSection == sections_.cend()) {
        terminateLastLine();
        sections_.insert(sectionName, blocks_.size());
        blocks_.emplace_back();
        Block& block = blocks_.back();
        block.lines.push_back('[' + encoded(encoding_, text::trimBlanks(section)) + "]\r\n");
        block.keys.insert(keyName, block.lines.size());
        block.lines.push_back(newLine);
        return;
    }
    const std::size_t blockIndex = *foundSection;
    Block& block = blocks_[blockIndex];
    const auto foundKey = block.keys.constFind(keyName);
    if (foundKey == block.keys.cend()) {
        appendToBlock(blockIndex, keyName, newLine);
        return;
    }
    // Keep the key as the file spells it, and the line's own line break.
    QByteArray& line = block.lines[*foundKey];
    line = line.left(line.indexOf('=') + 1) + valueBytes + lineEnd(line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

std::vector<int> IniFile::numberedKeys(const QString& section, const QString& prefix) const {
    std::vector<int> result;
    const auto foundSection = sections_.constFind(foldedName(section));
    if (foundSection == sections_.cend())
        return result;
    const QString foldedPrefix = foldedName(prefix);
    const Block& block = blocks_[*foundSection];
    // The hash yields keys in no fixed order, hence the sort below. With the prefix "Item", the
    // keys "item10", "item2" and "item02" give 2 and 10.
    for (auto key = block.keys.cbegin(); key != block.keys.cend(); ++key) {
        if (!key.key().startsWith(foldedPrefix))
            continue;
        if (const std::optional<int> index = canonicalIndex(QStringView(key.key()).mid(foldedPrefix.size())))
            result.push_back(*index);
    }
    std::sort(result.begin(), result.end());
    return result;
}

QByteArray IniFile::contents() const {
    qsizetype size = 0;
    for (const Block& block : blocks_) {
        for (const QByteArray& line : block.lines)
            size += line.size();
        for (const QByteArray& line : block.trailingBlanks)
            size += line.size();
    }
    QByteArray result;
    result.reserve(size);
    for (const Block& block : blocks_) {
        for (const QByteArray& line : block.lines)
            result.append(line);
        for (const QByteArray& line : block.trailingBlanks)
            result.append(line);
    }
    if (encoding_ == Encoding::CodePage936)
        return result;
    const QString text = text::fromWtf8(result);
    QByteArray utf16 = utf16Mark;
    utf16.reserve(utf16Mark.size() + 2 * text.size() + oddByte_.size());
    for (const QChar unit : text)
        utf16.append(char(unit.unicode() & 0xff)).append(char(unit.unicode() >> 8));
    return utf16 + oddByte_;
}

} // namespace tarvonel
