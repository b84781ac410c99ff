#pragma once

#include <QString>

namespace tarvonel::text {

// A name or path as it is written into a file, a message box or the status bar: its control
// characters (C0 and DEL) shown as escapes, CR, LF and TAB as \r, \n and \t, the others as \xHH,
// so that no name can start a line of its own or split a row; every other character unchanged.
QString shownName(const QString& name);

} // namespace tarvonel::text
