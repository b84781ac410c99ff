#pragma once

#include <QString>
#include <QStringView>

#include "platform/Os.h"

namespace tarvonel::monitor {

// The name a watched program runs under: the file-name part of its path.
QString programNameOf(const QString& path);

// The name of a process as the process list's name column shows it.
QString processNameOf(const platform::ProcessEntry& process);

// Equal when equal character for character after only a to z have been made A to Z: no other
// folding, so "É" and "é" differ, as they always have for the monitor.
bool sameProgramName(QStringView first, QStringView second);

// True when at least one process bears the program's name.
bool anyProcessNamed(QStringView name, const std::vector<platform::ProcessEntry>& processes);

} // namespace tarvonel::monitor
