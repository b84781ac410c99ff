#pragma once

#include <QString>

namespace tarvonel::text {

// A name or path as it is shown and written into a file, a message box or the status bar. Its
// control characters (C0 and DEL) become escapes, CR, LF and TAB \r, \n and \t, the others \xHH,
// so that no name can start a line of its own or split a row. A name whose bytes are no UTF-8
// (see FileNameBytes.h) is shown as code page 936 when its bytes are that, else with \xHH for
// each byte that is no UTF-8. Every other character is unchanged.
QString shownName(const QString& name);

} // namespace tarvonel::text
