#pragma once

#include <QString>

namespace tarvonel {

// A file date in days since 1899-12-30 as a Simplified Chinese desktop writes it: the short date,
// a blank and the long time ("2024/3/5 14:07:08"), the date alone at exactly midnight. Empty for
// a value outside the years 1 to 9999, such as the date of a file that is not there.
QString formatFileDate(double days);

} // namespace tarvonel
