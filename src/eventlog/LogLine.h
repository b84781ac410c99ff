#pragma once

#include <QDateTime>
#include <QString>

namespace tarvonel {

// The date in the long date form and the time in the long time form of a Simplified Chinese
// desktop ("2026年12月22日 9:05:07"), then the message, which brings its own leading blank.
QString formatLogLine(const QDateTime& when, const QString& message);

} // namespace tarvonel
