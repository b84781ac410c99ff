#include "app/HelpTopics.h"

#include <QFileInfo>

#include "platform/ExecuteFile.h"
#include "platform/Os.h"
#include "text/ShownName.h"

namespace tarvonel {

namespace {

QString whyNotTheHelpFile(int result) {
    switch (result) {
    case executeNotFound:
        return QStringLiteral("帮助文件ProcHelp.chm没找到");
    case executeAccessDenied:
        return QStringLiteral("无权打开帮助文件ProcHelp.chm");
    case executeNoProgram:
        return QStringLiteral("没有程序能打开帮助文件ProcHelp.chm");
    default:
        return QStringLiteral("帮助文件ProcHelp.chm打不开");
    }
}

QString whyNotThePages(int result, const QString& pages) {
    const QString named = QStringLiteral("帮助页【") + text::shownName(pages) + QStringLiteral("】");
    switch (result) {
    case executeNotFound:
        return named + QStringLiteral("也没找到");
    case executeAccessDenied:
        return QStringLiteral("也无权打开") + named;
    case executeNoProgram:
        return QStringLiteral("也没有浏览器能打开") + named;
    default:
        return named + QStringLiteral("也打不开");
    }
}

} // namespace

QString helpPagesOf(const QString& helpFile) {
    // "/opt/app/ProcHelp.chm" gives "/opt/app/help/index.htm"; a relative path is resolved against
    // the current directory.
    return QFileInfo(helpFile).absolutePath() + QStringLiteral("/help/index.htm");
}

std::optional<QString> openHelpTopics(platform::Os& os, const QString& helpFile) {
    // The compiled file goes to the desktop only when a viewer is registered for its type: without
    // one, the opener hands it to a browser, which "opens" it and shows nothing of use.
    int fileResult = executeNotFound;
    if (os.isExistingFile(helpFile)) {
        fileResult = executeNoProgram;
        if (os.defaultProgramFor(QString::fromLatin1(compiledHelpType)))
            fileResult = ExecuteFile(os, helpFile, QString(), QString());
    }
    if (executeSucceeded(fileResult))
        return std::nullopt;
    const QString pages = helpPagesOf(helpFile);
    const int pagesResult = ExecuteFile(os, pages, QString(), QString());
    if (executeSucceeded(pagesResult))
        return std::nullopt;
    if (fileResult == executeNotFound && pagesResult == executeNotFound)
        return QStringLiteral("帮助文件ProcHelp.chm没找到！");
    return whyNotTheHelpFile(fileResult) + QStringLiteral("，") + whyNotThePages(pagesResult, pages) +
           QStringLiteral("！");
}

} // namespace tarvonel
