#pragma once

#include <QString>

#include "platform/PathStyle.h"

namespace tarvonel {

namespace platform {
class Os;
}

// What the update pass does with one row, decided from the files as they are now.
struct UpdateCase {
    enum Kind {
        CopyOver,       // A: both are existing files and the source's date is later
        LeaveAlone,     // A: both are existing files, the source is not newer
        CopyIntoFolder, // B: the destination is a folder (whether or not the source exists)
        Nothing,        // C: anything else
    };
    Kind kind = Nothing;
    QString target; // where the copy goes: the destination, or the file of the source's name in the folder
};

UpdateCase decideUpdateCase(const platform::Os& os, const QString& source, const QString& destination,
                            PathStyle style = nativePathStyle());

} // namespace tarvonel
