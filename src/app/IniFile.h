#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tarvonel {

// A settings file in the classic profile format: "[Section]" lines and "key=value" lines, text in
// code page 936, or in UTF-16 LE when the file opens with its byte-order mark (then written back
// in UTF-16). A line ends at CR LF, CR or LF. Names match without regard to case; a section's
// name runs to the last ']' of its line; the first section and the first key of a name win.
// Reading ends a value at a NUL, trims blanks around it and removes quotes enclosing it, and
// returns at most 2047 characters. Writing changes only the line of the key written (or appends it at the
// end of its section, or a new section at the end of the file); every other line keeps its
// bytes, so sections and keys of other programs survive.
class IniFile {
public:
    static constexpr int maxValueLength = 2047;

    enum class Encoding { CodePage936, Utf16 };

    IniFile() = default;
    explicit IniFile(const QByteArray& contents);

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<QString> readValue(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign; a missing, empty,
    // non-numeric or out-of-range value gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer: anything but 0 is true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    // The value's bytes as the file holds them (a code page 936 file: its bytes; a UTF-16 one:
    // WTF-8), cut at a NUL, trimmed and unquoted as readValue does, not limited in length.
    std::optional<QByteArray> readBytes(const QString& section, const QString& key) const;
    // Writes these bytes as the value, as they are (line breaks become blanks); in a UTF-16 file,
    // the text they are as WTF-8.
    void writeBytes(const QString& section, const QString& key, QByteArray value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Every i, ascending, for which the section holds a key `prefix` + i (i in decimal without
    // leading zeros). Lets list loading skip the numbers that cannot be in the file.
    std::vector<int> numberedKeys(const QString& section, const QString& prefix) const;

    // The whole file as it would be written.
    QByteArray contents() const;
    Encoding encoding() const { return encoding_; }

private:
    // One section as it stands in the file (the lines before the first section form a block
    // without a header). Lines are kept with their own line break (CR LF, CR or LF, or none for
    // the last), so joining them gives back the original bytes. The blank lines after the last non-blank
    // one are kept apart, so a new key goes between the two without moving an indexed line.
    struct Block {
        std::vector<QByteArray> lines;
        std::vector<QByteArray> trailingBlanks;
        QHash<QString, std::size_t> keys; // folded key name -> index in `lines`, first one wins
    };

    void addParsedLine(QByteArray line);
    void writeLine(const QString& section, const QString& key, const QByteArray& valueBytes);
    const QByteArray* findKeyLine(const QString& section, const QString& key) const;
    void appendToBlock(std::size_t blockIndex, const QString& foldedKey, QByteArray line);
    void terminateLastLine();

    Encoding encoding_ = Encoding::CodePage936;
    QByteArray oddByte_; // a UTF-16 file's last byte when its length is odd
    std::vector<Block> blocks_;
    QHash<QString, std::size_t> sections_; // folded section name -> index in `blocks_`, first one wins
};

} // namespace tarvonel
