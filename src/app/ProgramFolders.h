#pragma once

#include <QString>

namespace tarvonel {

namespace platform {
class Os;
}

// Where the program keeps its files: PROC.INI in `settings`, logo.txt in `log`, ProcHelp.chm and
// the help pages in `help`.
struct ProgramFolders {
    QString settings;
    QString log;
    QString help;
    bool portable = false; // all of them beside the executable

    // All three in one folder: a portable copy, or a test's temporary folder.
    static ProgramFolders beside(const QString& folder);
};

// A file beside the executable that keeps a copy portable even in a folder it cannot write.
inline constexpr const char* portableMarkerName = "tarvonel.portable";

// What decides where the files live.
struct ProgramSurroundings {
    QString executableFolder;
    bool executableFolderWritable = false;
    bool portableMarker = false; // the marker file lies beside the executable
    QString installedDataFolder; // the install's data folder beside the executable; empty when there is none
    QString userConfigFolder;    // $XDG_CONFIG_HOME or its default
    QString userStateFolder;     // $XDG_STATE_HOME or its default
};

// Portable (everything beside the executable) when the marker is there, or when the executable's
// folder is writable and is not part of an install; otherwise PROC.INI under the user's config
// folder, logo.txt under the user's state folder, each in a folder "tarvonel", and the help in
// the install's data folder.
ProgramFolders chooseProgramFolders(const ProgramSurroundings& surroundings);

// The surroundings of an executable in `executableFolder`, as the system reports them.
ProgramSurroundings surroundingsOf(const platform::Os& os, const QString& executableFolder);

} // namespace tarvonel
