#include "updater/UpdateCase.h"

#include "platform/FileDate.h"
#include "platform/Os.h"
#include "updater/PathFunctions.h"

namespace tarvonel {

UpdateCase decideUpdateCase(const platform::Os& os, const QString& source, const QString& destination,
                            PathStyle style) {
    if (os.isExistingFile(source) && os.isExistingFile(destination)) {
        // A file that vanishes between the two looks counts as dated 2147483647.0: a vanished
        // source is tried (and fails), a vanished destination is left alone.
        const bool newer = getfiledate(os, source) > getfiledate(os, destination);
        return {newer ? UpdateCase::CopyOver : UpdateCase::LeaveAlone, destination};
    }
    if (FolderExists(os, destination))
        return {UpdateCase::CopyIntoFolder, WithBackslash(destination, style) + fileNamePart(source, style)};
    return {UpdateCase::Nothing, {}};
}

} // namespace tarvonel
