#include "platform/ExecuteFile.h"

#include <QFileInfo>
#include <QProcess>

#include "platform/Os.h"

namespace tarvonel {

int ExecuteFile(platform::Os& os, const QString& fileName, const QString& parameters, const QString& folder) {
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
    // The opener's own answer: launching it is no proof that anything opens the file.
    switch (os.openWithDesktop(QFileInfo(fileName).absoluteFilePath())) {
    case platform::Os::OpenResult::Opened: return executeStarted;
    case platform::Os::OpenResult::NotFound: return executeNotFound;
    case platform::Os::OpenResult::AccessDenied: return executeAccessDenied;
    case platform::Os::OpenResult::NoProgram: return executeNoProgram;
    case platform::Os::OpenResult::Failed: return executeFailed;
    }
    return executeFailed;
}

} // namespace tarvonel
