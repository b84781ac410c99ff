#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tarvonel {

// A settings file in the classic profile format: "[Section]" lines and "key=value" lines, text in
// code page 936. Names match without regard to case; the first section and the first key of a
// name win. Reading trims blanks around a value and removes quotes enclosing it, and returns at
// most 2047 characters. Writing changes only the line of the key written (or appends it at the
// end of its section, or a new section at the end of the file); every other line keeps its
// bytes, so sections and keys of other programs survive.
class IniFile {
public:
    static constexpr int maxValueLength = 2047;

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
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Every i, ascending, for which the section holds a key `prefix` + i (i in decimal without
    // leading zeros). Lets list loading skip the numbers that cannot be in the file.
    std::vector<int> numberedKeys(const QString& section, const QString& prefix) const;

    // The whole file as it would be written.
    QByteArray contents() const;

private:
    struct Line;
    std::vector<QByteArray> lines_;
    bool endsWithNewline_ = true;
    QByteArray newline_ = "\r\n";
};

} // namespace tarvonel
