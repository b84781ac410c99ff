#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/Error.h"
#include "versioninfo/VersionBlock.h"

namespace tarvonel {

class ByteSource;

// The file has no version resource, or cannot be read for its size.
class ENoVerInfoError : public Error {
public:
    using Error::Error;
};

// The resource cannot be copied, or it has no translation table.
class EVerInfoError : public Error {
public:
    using Error::Error;
};

// The resource has no fixed file information of 52 bytes or more.
class eNoFixeVerInfo : public Error {
public:
    using Error::Error;
};

// The names of the predefined version strings; the index order is part of the interface.
inline constexpr char PredefinedStringNames[10][21] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments",
};

// Four dotted numbers from two 32-bit words, most significant first, each 16-bit half unsigned.
QString VersionToString(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

// The version resource of one file, read and checked whole when built: a built reader is complete
// and its queries never throw. Texts come as the ANSI version functions give them, through code page 936.
class TVerInfoRes {
public:
    // Throws ENoVerInfoError, EVerInfoError or eNoFixeVerInfo.
    explicit TVerInfoRes(const QString& fileName);
    // The same from bytes already open (tests, fuzzing); `fileName` only names them.
    TVerInfoRes(const QString& fileName, ByteSource& file);
    ~TVerInfoRes();

    // The views point into the reader's own buffer.
    TVerInfoRes(const TVerInfoRes&) = delete;
    TVerInfoRes& operator=(const TVerInfoRes&) = delete;

    // Index 0 to 9 of PredefinedStringNames; empty when the resource has no such string.
    QString GetPredefinedString(std::uint8_t index) const;
    // Empty when the resource has no string of that name under its first translation.
    QString GetString(const QString& name) const;
    QString GetFileVersion() const;
    QString GetProductVersion() const;
    QString GetFileOS() const;
    // The names of the set flags that the mask lets through, in the order of the flag table.
    const QStringList& FileFlags() const { return FFileFlags; }

    const QString& fileName() const { return FFileName; }

private:
    void build(ByteSource& file);
    void ReadVersionInfo(ByteSource& file);
    void ReadFixedFileInfo();
    void ReadFileFlags();
    std::uint32_t fixedField(int index) const;

    std::uint32_t FHandle = 0; // kept for the layout of the resource's reader; never used
    std::int32_t FSize = 0;
    QByteArray FBuffer;
    versionblock::Layout FLayout = versionblock::Layout::Win32; // a 16-bit executable's tree is Win16
    QByteArrayView FTranslation;   // inside FBuffer: entries of language (low 16 bits) and code page
    QByteArrayView FFixedFileInfo; // inside FBuffer: the 52 bytes of the fixed file information
    QStringList FFileFlags;
    QString FFileName;
};

} // namespace tarvonel
