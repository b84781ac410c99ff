#include "platform/ErrorReason.h"

#include <cerrno>
#include <cstring>

namespace tarvonel::platform {

QString errorReason(const OsError& error) {
    switch (error.code()) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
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
