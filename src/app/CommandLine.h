#pragma once

#include <QString>
#include <QStringList>

namespace tarvonel {

// The program reads no arguments of its own beyond these two requests, which print and end
// before any window, lock or file is touched. Everything else is left to Qt (-platform, ...).
enum class CommandLineRequest { Run, PrintHelp, PrintVersion };

// `arguments` without the program's own name.
CommandLineRequest readCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();

} // namespace tarvonel
