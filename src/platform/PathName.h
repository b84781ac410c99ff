#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/PathStyle.h"

namespace tarvonel {

// The file-name part of a path: what follows its last separator ("/"; in the Windows style "\"
// or ":"), or the whole path when it has none.
QString fileNamePart(const QString& path, PathStyle style = nativePathStyle());

// The same for a path held as the system's bytes, with "/" as its separator: a view into `path`.
QByteArrayView fileNamePart(QByteArrayView path);
inline QByteArrayView fileNamePart(const QByteArray& path) {
    return fileNamePart(QByteArrayView(path));
}

} // namespace tarvonel
