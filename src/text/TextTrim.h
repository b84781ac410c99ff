#pragma once

#include <QString>

namespace tarvonel::text {

// Removes leading and trailing blanks and control characters (every character up to code 32),
// the way the program has always trimmed paths and settings values.
QString trimBlanks(const QString& text);

} // namespace tarvonel::text
