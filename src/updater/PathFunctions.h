#pragma once

#include <QString>

#include "platform/PathName.h"
#include "platform/PathStyle.h"

namespace tarvonel {

namespace platform {
class Os;
}

// The path with a separator at its end, so a file name can follow. Empty stays empty; a path that
// ends in a separator (or, in the Windows style, in ":") is returned unchanged; in the Windows
// style a lone drive letter gets ":\". The last character is a character, never a byte of one.
QString WithBackslash(const QString& path, PathStyle style = nativePathStyle());

// True when the path names a folder.
bool FolderExists(const platform::Os& os, const QString& path);

} // namespace tarvonel
