#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvonel {

// The program reads no arguments of its own beyond --help and --version, which print and end
// before any window, lock or file is touched. Qt's own options (-platform, -display, -style, ...)
// are left to Qt; anything else is refused with the usage, so a mistyped option never starts a
// window that silently ignores it.
enum class CommandLineRequest { Run, PrintHelp, PrintVersion, Refuse };

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
    QString refused; // the first argument that is neither ours nor Qt's (Refuse)
    QString platform; // what -platform asks for, empty when it is not given
    QString display;  // what -display names, empty when it is not given
};

// `arguments` without the program's own name.
CommandLine readCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();
// The line for an argument that is neither ours nor Qt's, the usage follows it.
QString refusedArgumentText(const QString& argument);

// Whether the graphical platform Qt would choose has a display to open, decided from the
// environment alone, before Qt is started (Qt ends the process with an abort when it has none).
// `environment` gives a variable's value, empty when unset. An empty result: there is one, or the
// platform needs none (offscreen, ...); else the one line that tells the user why not.
QString missingDisplayText(const CommandLine& commandLine, const std::function<QString(const char*)>& environment);
// The line when the platform could not open the display after all (a server that is gone).
QString unopenedDisplayText(const std::function<QString(const char*)>& environment);

} // namespace tarvonel
