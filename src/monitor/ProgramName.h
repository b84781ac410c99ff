#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <vector>

#include "platform/Os.h"

namespace tarvonel::monitor {

// The name a watched program runs under: the file-name part of its path.
QString programNameOf(const QString& path);

// The name of a process as the process list's name column shows it.
QString processNameOf(const platform::ProcessEntry& process);

// Equal when equal character for character after only a to z have been made A to Z: no other
// folding, so "É" and "é" differ, as they always have for the monitor.
bool sameProgramName(QStringView first, QStringView second);

// The name with a to z made A to Z and nothing else changed: two names are the same program's
// exactly when these are equal.
QString foldedProgramName(QStringView name);

// The names the processes of one walk bear, for asking row after row whether one of them runs.
class ProcessNames {
public:
    explicit ProcessNames(const std::vector<platform::ProcessEntry>& processes);
    // True when at least one process bears the program's name.
    bool contains(QStringView name) const { return folded_.contains(foldedProgramName(name)); }
    // True when at least one process runs the file at exactly this path.
    bool runs(const QString& path) const { return paths_.contains(path); }

private:
    QSet<QString> folded_;
    QSet<QString> paths_;
};

} // namespace tarvonel::monitor
