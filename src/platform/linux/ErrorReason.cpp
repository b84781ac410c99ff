/*
 * Maps the errno value kept in an OsError to a short Chinese reason, giving related codes one
 * text. Codes without a text of their own fall back to the system's message, decoded from the
 * local encoding.
 */
#include "platform/ErrorReason.h"

#include <cerrno>
#include <cstring>

namespace tarvonel::platform {

QString errorReason(const OsError& error) {
    switch (error.code()) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一个文件挡住了文件夹");
    case EISDIR:
        return QStringLiteral("同名的文件夹挡住了文件");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    default:
        return QString::fromLocal8Bit(std::strerror(error.code()));
    }
}

} // namespace tarvonel::platform
