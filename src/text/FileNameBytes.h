#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A file name as the system gives it is bytes, not always UTF-8 (a name unpacked from a Windows
// archive is often code page 936). Held as text, every byte that is no part of valid UTF-8 is
// kept as the lone surrogate U+DC80 + byte (as Python's "surrogateescape" does), so the text turns
// back into exactly the bytes it came from and every action reaches the file the system named.
// Valid UTF-8 never gives a lone surrogate, so no two byte strings share a text. shownName()
// shows such a name decoded.
namespace tarvonel::text {

QString fileNameFromBytes(QByteArrayView bytes);
QByteArray fileNameToBytes(QStringView name);

// True where `name` holds, at `at`, a lone surrogate by which fileNameFromBytes keeps a byte that
// is no UTF-8 (the low half of a surrogate pair is none).
inline bool isEscapedByteAt(QStringView name, qsizetype at) {
    const char16_t unit = name[at].unicode();
    return unit >= 0xdc80 && unit <= 0xdcff && (at == 0 || !name[at - 1].isHighSurrogate());
}
bool holdsEscapedBytes(QStringView name);

} // namespace tarvonel::text
