#pragma once

#include <QString>

namespace tarvonel {

// The program's old password transform, on the code page 936 bytes of the text. It is nearly
// reversible, so it is kept only to recognise passwords stored in that form.
QString ChangPass(const QString& text);

// The stored form of a newly set password: an Argon2id string.
QString storedFormOf(const QString& password);

// Whether the typed text is the password stored as `stored`, in either form: an Argon2id
// string, or the old transform (compared in constant time). The empty stored value is the
// empty password.
bool passwordMatches(const QString& typed, const QString& stored);

} // namespace tarvonel
