#include "app/ProgramFolders.h"

#include <QDir>

#include "BuildInfo.h"
#include "platform/Os.h"

namespace tarvonel {

ProgramFolders ProgramFolders::beside(const QString& folder) {
    return {folder, folder, folder, true};
}

ProgramFolders chooseProgramFolders(const ProgramSurroundings& s) {
    const bool installed = !s.installedDataFolder.isEmpty();
    // An install's binary folder can be writable (root, or a prefix in the home folder); its
    // settings still belong to the user, not beside a program other users share.
    if (s.portableMarker || (s.executableFolderWritable && !installed))
        return ProgramFolders::beside(s.executableFolder);
    ProgramFolders folders;
    folders.settings = s.userConfigFolder + QStringLiteral("/tarvonel");
    folders.log = s.userStateFolder + QStringLiteral("/tarvonel");
    folders.help = installed ? s.installedDataFolder : s.executableFolder;
    return folders;
}

ProgramSurroundings surroundingsOf(const platform::Os& os, const QString& executableFolder) {
    ProgramSurroundings s;
    s.executableFolder = executableFolder;
    s.executableFolderWritable = os.isWritableFolder(executableFolder);
    s.portableMarker = os.isExistingFile(executableFolder + "/" + QLatin1String(portableMarkerName));
    const QString dataFolder = QDir::cleanPath(executableFolder + "/" + QString::fromUtf8(build::dataFolderFromBinary));
    if (os.folderExists(dataFolder))
        s.installedDataFolder = dataFolder;
    const platform::Os::UserFolders user = os.userFolders();
    s.userConfigFolder = user.config;
    s.userStateFolder = user.state;
    return s;
}

} // namespace tarvonel
