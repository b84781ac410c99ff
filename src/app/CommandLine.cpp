/*
 * Turns the argument list into one request and supplies the texts for the two requests that print.
 * The scan keeps no state, and arguments it does not know are passed over without an error.
 */
#include "app/CommandLine.h"

#include "BuildInfo.h"

namespace tarvonel {

CommandLineRequest readCommandLine(const QStringList& arguments) {
    // The first match decides: "--version --help" prints the version, and "-- --help" runs the
    // program.
    for (const QString& argument : arguments) {
        // "--" ends the options, as everywhere.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return CommandLineRequest::PrintHelp;
        if (argument == QLatin1String("--version"))
            return CommandLineRequest::PrintVersion;
    }
    return CommandLineRequest::Run;
}

QString helpText() {
    // Both values go into a single arg() call, which replaces the markers in one pass. With
    // chained calls, a "%2" inside the first value would be replaced as well.
    return QStringLiteral("用法: tarvonel [选项]\n"
                          "Usage: tarvonel [OPTION]\n"
                          "\n"
                          "Tarvonel 进程管理工具: 查看和结束进程, 监控程序, 定时更新文件, 记录日志。\n"
                          "启动后住在通知区域 (托盘) 中; 没有通知区域时直接显示主窗口。\n"
                          "\n"
                          "  -h, --help     显示本帮助并退出 (show this help and exit)\n"
                          "      --version  显示版本并退出 (show the version and exit)\n"
                          "\n"
                          "设置: $XDG_CONFIG_HOME/tarvonel/PROC.INI (默认 ~/.config/tarvonel/PROC.INI)\n"
                          "日志: $XDG_STATE_HOME/tarvonel/logo.txt (默认 ~/.local/state/tarvonel/logo.txt)\n"
                          "可写文件夹中的便携副本把两者都放在程序旁边。\n"
                          "\n"
                          "主页: %1\n"
                          "反馈: %2\n")
        .arg(QString::fromUtf8(build::homePage), QString::fromUtf8(build::mailAddress));
}

QString versionText() {
    return QStringLiteral("tarvonel %1\n%2 版权所有\n")
        .arg(QString::fromUtf8(build::version), QString::fromUtf8(build::makerName));
}

} // namespace tarvonel
