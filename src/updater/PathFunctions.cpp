#include "updater/PathFunctions.h"

#include "platform/Os.h"

namespace tarvonel {

namespace {

bool isSeparator(QChar c, PathStyle style) {
    if (style == PathStyle::Posix)
        return c == QLatin1Char('/');
    return c == QLatin1Char('\\') || c == QLatin1Char(':');
}

bool isDriveLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

} // namespace

// The path is held as characters, not as code-page bytes, so the second byte of a double-byte
// character (0x5C in 乗) can never be taken for "\".
QString WithBackslash(const QString& path, PathStyle style) {
    if (path.isEmpty())
        return path;
    if (isSeparator(path.back(), style))
        return path;
    if (style == PathStyle::Posix)
        return path + QLatin1Char('/');
    if (path.size() == 1 && isDriveLetter(path.front()))
        return path + QStringLiteral(":\\");
    return path + QLatin1Char('\\');
}

bool FolderExists(const platform::Os& os, const QString& path) {
    return os.folderExists(path);
}

} // namespace tarvonel
