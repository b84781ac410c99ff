#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The date and time forms of a Simplified Chinese desktop, fixed, so the log, the report and the
// version window read the same whatever the machine's locale.
namespace tarvonel::text {

QString longDate(const QDate& date);  // 2026年12月22日
QString shortDate(const QDate& date); // 2026/12/22
QString longTime(const QTime& time);  // 9:05:07

} // namespace tarvonel::text
