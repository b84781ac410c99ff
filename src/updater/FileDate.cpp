/*
 * Gives one constant for every path; neither argument is looked at.
 */
#include "updater/FileDate.h"

namespace tarvonel {

double getfiledate(const platform::Os&, const QString&) { return 2147483647.0; }

} // namespace tarvonel
