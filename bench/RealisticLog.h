#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <iterator>

#include "eventlog/EventLog.h"
#include "eventlog/LogLine.h"
#include "text/Gbk.h"

// What months of use leave in logo.txt: refreshes mostly, with monitor, update and process lines
// naming Chinese paths; the header first, code page 936, CR LF.
inline QByteArray realisticLogBytes(qsizetype size) {
    using namespace tarvonel;
    const QString messages[] = {
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 运行程序〖/opt/监控/数据采集服务〗。"),
        QStringLiteral(" 关闭程序〖/usr/bin/记事本〗。"),
        QStringLiteral(" 拷贝文件〖/mnt/共享/发布/客户端.bin〗到〖/home/用户/程序/客户端.bin〗成功！"),
        QStringLiteral(" 杀掉进程页进程〖浏览器〗。"),
        QStringLiteral(" 用户取消文件拷贝..."),
    };
    QDateTime when(QDate(2026, 1, 5), QTime(8, 0, 0), Qt::UTC); // UTC: local-time steps would slow the setup
    QString text = EventLog::header + QStringLiteral("\r\n\r\n");
    QByteArray bytes;
    bytes.reserve(size + 4096);
    for (int i = 0; bytes.size() < size; ++i) {
        text += formatLogLine(when, messages[i % std::size(messages)]) + QStringLiteral("\r\n");
        when = when.addSecs(17);
        if (text.size() > 64 * 1024) {
            bytes += text::toGbk(text);
            text.clear();
        }
    }
    return bytes + text::toGbk(text);
}

// A log of at least `size` bytes at `path`, made quickly: 8 MB of realistic lines written over
// and over. False when it cannot be written.
inline bool writeLargeLog(const QString& path, qsizetype size) {
    const QByteArray block = realisticLogBytes(8 * 1024 * 1024);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (qsizetype written = 0; written < size; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}
