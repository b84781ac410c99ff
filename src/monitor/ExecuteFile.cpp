/*
 * Starts an executable file as a detached process with its parameters and folder, and hands any
 * other existing file or folder to the desktop's opener. Either way the outcome comes back as one
 * of the execute codes.
 */
#include "monitor/ExecuteFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/Os.h"

namespace tarvonel {

int ExecuteFile(platform::Os& os, QWidget*, const QString& fileName, const QString& parameters,
                const QString& folder) {
    if (os.isExecutableFile(fileName)) {
        // Split as a command line would be, but handed over word by word: nothing is ever spliced.
        switch (os.startDetached(fileName, QProcess::splitCommand(parameters), folder)) {
        case platform::Os::StartResult::Started: return executeStarted;
        case platform::Os::StartResult::NotFound: return executeNotFound;
        case platform::Os::StartResult::AccessDenied: return executeAccessDenied;
        case platform::Os::StartResult::Failed: return executeFailed;
        }
        return executeFailed;
    }
    if (!os.isExistingFile(fileName) && !os.folderExists(fileName))
        return executeNotFound;
    // A file URL needs a full path, so a relative name is made absolute first.
    const QUrl file = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    return QDesktopServices::openUrl(file) ? executeStarted : executeNoProgram;
}

} // namespace tarvonel
