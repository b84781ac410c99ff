#include "app/CommandLine.h"

#include "BuildInfo.h"

namespace tarvonel {

namespace {

// The options Qt takes for itself (QGuiApplication, QApplication and the xcb platform), with one
// dash or two, as Qt reads them.
const QStringList qtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
    "qwindowicon", "geometry", "title", "icon", "session", "display", "name", "visual", "style", "stylesheet"};
const QStringList qtOptionsAlone = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
const QStringList qtOptionsJoined = {"style=", "stylesheet=", "qmljsdebugger="};

// "-platform" and "--platform" alike: the name without its dashes, empty for no option.
QString qtOptionName(const QString& argument) {
    if (argument.startsWith(QLatin1String("--")))
        return argument.mid(2);
    if (argument.startsWith(u'-'))
        return argument.mid(1);
    return {};
}

bool isJoinedQtOption(const QString& name) {
    for (const QString& prefix : qtOptionsJoined)
        if (name.startsWith(prefix))
            return true;
    return false;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "--" ends the options, as everywhere; the program takes no other argument after it.
        if (argument == QLatin1String("--")) {
            if (i + 1 < arguments.size())
                return {CommandLineRequest::Refuse, arguments[i + 1], {}, {}};
            break;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {CommandLineRequest::PrintHelp, {}, {}, {}};
        if (argument == QLatin1String("--version"))
            return {CommandLineRequest::PrintVersion, {}, {}, {}};
        const QString name = qtOptionName(argument);
        if (qtOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
            if (name == QLatin1String("platform"))
                result.platform = arguments[i + 1];
            else if (name == QLatin1String("display"))
                result.display = arguments[i + 1];
            ++i;
            continue;
        }
        if (qtOptionsAlone.contains(name) || isJoinedQtOption(name))
            continue;
        // An unknown option, a Qt option without its value, or an argument the program never takes.
        return {CommandLineRequest::Refuse, argument, {}, {}};
    }
    return result;
}

QString helpText() {
    return QStringLiteral("用法: tarvonel [选项]\n"
                          "Usage: tarvonel [OPTION]\n"
                          "\n"
                          "Tarvonel 进程管理工具: 查看和结束进程, 监控程序, 定时更新文件, 记录日志。\n"
                          "启动后住在通知区域 (托盘) 中; 没有通知区域时直接显示主窗口。\n"
                          "\n"
                          "  -h, --help     显示本帮助并退出 (show this help and exit)\n"
                          "      --version  显示版本并退出 (show the version and exit)\n"
                          "Qt 的选项 (-platform, -display, -style ...) 交给 Qt。\n"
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

QString refusedArgumentText(const QString& argument) {
    return QStringLiteral("tarvonel: 无法识别的参数 “%1” (unrecognised argument '%1')\n").arg(argument);
}

QString missingDisplayText(const CommandLine& commandLine, const std::function<QString(const char*)>& environment) {
    const QString x11 = commandLine.display.isEmpty() ? environment("DISPLAY") : commandLine.display;
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty() ||
                         environment("XDG_SESSION_TYPE") == QLatin1String("wayland");
    const QString chosen = commandLine.platform.isEmpty() ? environment("QT_QPA_PLATFORM") : commandLine.platform;
    const QString line = QStringLiteral("tarvonel: 没有图形显示，无法启动 (no graphical display: %1)\n");
    if (chosen.isEmpty()) {
        // Qt's own choice: X11 where DISPLAY is set, Wayland where its display or session is.
        if (!x11.isEmpty() || wayland)
            return {};
        return line.arg(QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set"));
    }
    // A list of platforms tried in turn, each perhaps with its options ("xcb:...").
    QStringList wanting;
    for (const QString& entry : chosen.split(u';', Qt::SkipEmptyParts)) {
        const QString base = entry.section(u':', 0, 0);
        if (base == QLatin1String("xcb")) {
            if (!x11.isEmpty())
                return {};
            wanting << QStringLiteral("the platform xcb needs DISPLAY");
        } else if (base.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return {};
            wanting << QStringLiteral("the platform %1 needs WAYLAND_DISPLAY").arg(base);
        } else {
            return {}; // offscreen, vnc, eglfs, ...: no display to look for here
        }
    }
    if (wanting.isEmpty())
        return {};
    return line.arg(wanting.join(QStringLiteral(", ")));
}

QString unopenedDisplayText(const std::function<QString(const char*)>& environment) {
    QString display = environment("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = environment("DISPLAY");
    if (display.isEmpty()) // a Wayland session that names no display, say
        return QStringLiteral("tarvonel: 无法打开图形显示，无法启动 (cannot open a graphical display)\n");
    return QStringLiteral("tarvonel: 无法打开图形显示，无法启动 (cannot open the graphical display %1)\n").arg(display);
}

} // namespace tarvonel
