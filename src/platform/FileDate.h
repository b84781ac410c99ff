#pragma once

#include <QString>

namespace tarvonel {

namespace platform {
class Os;
}

// The file's modification time in local time, cut to even seconds, as days since 1899-12-30;
// 2147483647.0 when the name is not an existing file. A date outside the DOS range (1980-2107)
// is the file's own: comparisons stay true to the files.
double getfiledate(const platform::Os& os, const QString& fileName);

// A file date as it is shown: within the DOS range, the first or last DOS date (1980-01-01
// 00:00:00, 2107-12-31 23:59:58) for one outside it, where the system could show no other; the
// value of no file (2147483647.0) is left as it is.
double shownFileDate(double days);

} // namespace tarvonel
