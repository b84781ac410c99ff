#pragma once

#include <QString>

#include "text/ShownName.h"

// The texts of the event log's lines, each written here once for every page and pass that logs it.
// A name goes in with its control characters as escapes: a line break in a file name must not
// start a line of the log that looks like one the program wrote.
namespace tarvonel::logText {

inline QString bracketed(const char* before, const QString& name, const char* after) {
    return QString::fromUtf8(before) + text::shownName(name) + QString::fromUtf8(after);
}

inline QString ran(const QString& path) {
    return bracketed(" 运行程序〖", path, "〗。");
}
inline QString runFailed(const QString& path) {
    return bracketed(" 运行程序〖", path, "〗失败。");
}
inline QString closed(const QString& path) {
    return bracketed(" 关闭程序〖", path, "〗。");
}
inline QString closeFailed(const QString& path) {
    return bracketed(" 关闭程序〖", path, "〗失败！");
}

inline QString copied(const QString& source, const QString& destination) {
    return bracketed(" 拷贝文件〖", source, "〗到〖") + text::shownName(destination) + QStringLiteral("〗成功！");
}
inline QString copyFailed(const QString& source, const QString& destination) {
    return bracketed(" 拷贝文件〖", source, "〗到〖") + text::shownName(destination) + QStringLiteral("〗失败！");
}
inline QString openFailed(const QString& path) {
    return bracketed(" 打开文件〖", path, "〗失败！");
}
inline QString copyCancelled() {
    return QStringLiteral(" 用户取消文件拷贝...");
}

inline QString monitorRowAdded(const QString& path) {
    return bracketed(" 增加监控页程序〖", path, "〗。");
}
inline QString monitorRowChanged(const QString& path) {
    return bracketed(" 修改程序〖", path, "〗。");
}
inline QString monitorRowDeleted(const QString& path) {
    return bracketed(" 删除监控页程序〖", path, "〗。");
}
inline QString updateRowAdded(const QString& source) {
    return bracketed(" 增加程序页程序〖", source, "〗。");
}
inline QString updateRowChanged(const QString& source) {
    return bracketed(" 修改程序页程序〖", source, "〗。");
}
inline QString updateRowDeleted(const QString& source) {
    return bracketed(" 删除程序页程序〖", source, "〗。");
}

inline QString processEnded(const QString& name) {
    return bracketed(" 杀掉进程页进程〖", name, "〗。");
}
inline QString fileDeleted(const QString& path) {
    return bracketed(" 删除文件〖", path, "〗成功！");
}

} // namespace tarvonel::logText
