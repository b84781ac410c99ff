#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-16 text as 8-bit bytes that keep every unit, a lone surrogate too (WTF-8: UTF-8 with a lone
// surrogate as its own three bytes), so that byte-level line parsing works on it and the text
// comes back unit for unit. Bytes below 0x80 are always the ASCII characters they look like.
namespace tarvonel::text {

QByteArray toWtf8(QStringView text);
// Reads what toWtf8 writes; anything else is read byte by byte as U+FFFD.
QString fromWtf8(QByteArrayView bytes);

} // namespace tarvonel::text
