#pragma once

#include <QString>

namespace tarvonel::text {

// The three timer intervals are typed as text. Whatever cannot be read as a whole number of
// seconds from 1 to 10000 is corrected: nothing, letters, 0 or less become "1", more becomes
// "10000". Returns the text unchanged when it is already acceptable.
QString correctedInterval(const QString& text);

// The interval in milliseconds for a text that `correctedInterval` accepts; 1000 otherwise.
int intervalMilliseconds(const QString& text);

} // namespace tarvonel::text
