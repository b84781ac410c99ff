#include "updater/UpdatePass.h"

#include "platform/Os.h"
#include "updater/UpdateCase.h"
#include "updater/UpdateList.h"

namespace tarvonel {

namespace updateText {

QString question(const QString& destination) {
    return QStringLiteral("文件 ") + destination + QStringLiteral(" 已存在,要覆盖吗?");
}
QString copied(const QString& source, const QString& destination) {
    return QStringLiteral(" 拷贝文件〖") + source + QStringLiteral("〗到〖") + destination + QStringLiteral("〗成功！");
}
QString copyFailed(const QString& source, const QString& destination) {
    return QStringLiteral(" 拷贝文件〖") + source + QStringLiteral("〗到〖") + destination + QStringLiteral("〗失败！");
}
QString ran(const QString& path) {
    return QStringLiteral(" 运行程序〖") + path + QStringLiteral("〗。");
}
QString openFailed(const QString& path) {
    return QStringLiteral(" 打开文件〖") + path + QStringLiteral("〗失败！");
}
const QString userCancelled = QStringLiteral(" 用户取消文件拷贝...");
const QString copyFailedBox = QStringLiteral("拷贝文件失败!");
const QString openFailedBox = QStringLiteral("打开文件失败!");

} // namespace updateText

namespace {

const QString attentionCaption = QStringLiteral("注意");
const QString errorCaption = QStringLiteral("错误");

// Thrown when the window began to close while a box of the pass was open: the list and the log
// may be gone by the time the box returns, so nothing more may be done.
struct WindowClosing {};

class Pass {
public:
    Pass(platform::Os& os, UpdateList& list, UpdatePassHost& host, PathStyle style)
        : os_(os), list_(list), host_(host), style_(style) {}

    void run() {
        const int rows = list_.count();
        for (int i = 0; i < rows && i < list_.count(); ++i)
            row(i);
    }

private:
    void row(int index) {
        const UpdateEntry entry = list_.at(index);
        const UpdateCase decided = decideUpdateCase(os_, entry.source, entry.destination, style_);
        switch (decided.kind) {
        case UpdateCase::CopyOver:
            copyOver(entry.source, entry.destination);
            break;
        case UpdateCase::CopyIntoFolder:
            copyIntoFolder(index, entry.source, entry.destination, decided.target);
            break;
        case UpdateCase::LeaveAlone:
        case UpdateCase::Nothing:
            break;
        }
    }

    void afterBox() const {
        if (host_.windowClosing())
            throw WindowClosing{};
    }

    // A copy that fails is a result, not an error.
    bool copy(const QString& source, const QString& target) {
        try {
            os_.copyFileReplacing(source, target);
            return true;
        } catch (const OsError&) {
            return false;
        }
    }

    // Case A. Lines written outside the guarded steps (the refusal, and the failure line of an
    // error being handled) end the whole pass when they cannot be written.
    void copyOver(const QString& source, const QString& destination) {
        if (host_.remindBeforeOverwrite()) {
            const bool yes = host_.ask(updateText::question(destination), attentionCaption);
            afterBox();
            if (!yes) {
                host_.log(updateText::userCancelled);
                return;
            }
        }
        bool copied = false;
        try {
            const bool succeeded = copy(source, destination);
            host_.log(succeeded ? updateText::copied(source, destination)
                                : updateText::copyFailed(source, destination));
            copied = succeeded;
        } catch (...) {
            if (host_.remindBeforeOverwrite()) {
                host_.showError(updateText::copyFailedBox, errorCaption);
                afterBox();
            }
            host_.log(updateText::copyFailed(source, destination));
        }
        if (!copied || !host_.runAfterCopy())
            return;
        if (!runCopy(destination)) {
            if (host_.remindBeforeOverwrite()) {
                host_.showError(updateText::openFailedBox, errorCaption);
                afterBox();
            }
            host_.log(updateText::openFailed(destination));
        }
    }

    // Case B: no date test and no question; the row becomes a file row whatever the copy gave.
    // All of it is guarded: an error ends the row's turn, silently.
    void copyIntoFolder(int index, const QString& source, const QString& folder, const QString& target) {
        try {
            const bool succeeded = copy(source, target);
            host_.log(succeeded ? updateText::copied(source, folder) : updateText::copyFailed(source, folder));
            UpdateEntry changed = list_.at(index);
            changed.destination = target;
            list_.replace(index, std::move(changed));
            if (host_.runAfterCopy() && !runCopy(target) && host_.remindBeforeOverwrite()) {
                host_.showError(updateText::openFailedBox, errorCaption);
                afterBox();
                host_.log(updateText::openFailed(target));
            }
        } catch (const WindowClosing&) {
            throw;
        } catch (...) {
        }
    }

    // True when the file was opened and its line written.
    bool runCopy(const QString& path) {
        try {
            if (host_.executeFile(path) <= 32)
                return false;
            host_.log(updateText::ran(path));
            return true;
        } catch (...) {
            return false;
        }
    }

    platform::Os& os_;
    UpdateList& list_;
    UpdatePassHost& host_;
    PathStyle style_;
};

} // namespace

UpdatePassEnd runUpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host, PathStyle style) {
    // A tick that comes after the close began (the timer outlives the close by a moment) does nothing.
    if (host.windowClosing())
        return UpdatePassEnd::Abandoned;
    try {
        Pass(os, list, host, style).run();
    } catch (const WindowClosing&) {
        return UpdatePassEnd::Abandoned;
    }
    return UpdatePassEnd::Completed;
}

} // namespace tarvonel
