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

QString readErrorReason(const OsError& error) {
    switch (error.code()) {
    case EACCES:
    case EPERM:
        // The one refusal that is no matter of permissions: a link of another user's is never followed.
        if (std::strstr(error.what(), "another user's link"))
            return QStringLiteral("它是别的用户的符号链接，不会跟随");
        return QStringLiteral("没有读取权限");
    case EISDIR:
        return QStringLiteral("同名的文件夹挡住了文件");
    case EINVAL:
        return QStringLiteral("它不是普通文件");
    case ELOOP:
        return QStringLiteral("符号链接不会跟随");
    default:
        return errorReason(error);
    }
}

} // namespace tarvonel::platform
