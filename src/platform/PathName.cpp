#include "platform/PathName.h"

namespace tarvonel {

QString fileNamePart(const QString& path, PathStyle style) {
    for (qsizetype i = path.size(); i > 0; --i) {
        const QChar c = path.at(i - 1);
        if (c == u'/' && style == PathStyle::Posix)
            return path.mid(i);
        if ((c == u'\\' || c == u':') && style == PathStyle::Windows)
            return path.mid(i);
    }
    return path;
}

QByteArrayView fileNamePart(QByteArrayView path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

} // namespace tarvonel
