#include "updater/UpdatePass.h"

#include <utility>

#include "eventlog/LogMessages.h"
#include "lists/UpdateList.h"
#include "platform/ExecuteFile.h"
#include "platform/Os.h"
#include "text/ShownName.h"
#include "updater/UpdateCase.h"

namespace tarvonel {

namespace updateText {

QString question(const QString& destination) {
    return QStringLiteral("文件 ") + text::shownName(destination) + QStringLiteral(" 已存在,要覆盖吗?");
}
const QString copyFailedBox = QStringLiteral("拷贝文件失败!");
const QString openFailedBox = QStringLiteral("打开文件失败!");

} // namespace updateText

namespace {

const QString attentionCaption = QStringLiteral("注意");
const QString errorCaption = QStringLiteral("错误");

// Thrown when the window began to close while a box of the pass was open: the list and the log
// may be gone by the time the box returns, so nothing more may be done.
struct WindowClosing {};

} // namespace

UpdatePass::UpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host, UpdateCopier& copier, PathStyle style)
    : os_(os), list_(list), host_(host), copier_(copier), style_(style) {}

UpdatePass::~UpdatePass() = default;

void UpdatePass::start() {
    // A tick that comes after the close began (the timer outlives the close by a moment) does nothing.
    if (host_.windowClosing()) {
        finish(UpdatePassEnd::Abandoned);
        return;
    }
    rows_ = std::make_unique<PassRows>(list_);
    step([this] { nextRows(); });
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

void UpdatePass::copyEnded(CopyOutcome outcome) {
    if (!waitingForCopy())
        return;
    if (outcome == CopyOutcome::Cancelled || host_.windowClosing()) {
        settleAtClose(outcome);
        return;
    }
    step([&] {
        afterCopy(outcome);
        nextRows();
    });
    error_ = nullptr;
}

void UpdatePass::settleAtClose(CopyOutcome outcome) {
    if (!waitingForCopy())
        return;
    const PendingCopy copy = std::move(*copy_);
    copy_.reset();
    // A copy stopped by the close did not happen; one that ended on its own is told as usual.
    if (outcome == CopyOutcome::Copied || outcome == CopyOutcome::Failed) {
        try {
            host_.log(outcome == CopyOutcome::Copied ? logText::copied(copy.source, copy.destination)
                                                     : logText::copyFailed(copy.source, copy.destination));
            if (copy.intoFolder)
                rewriteDestination(copy);
        } catch (...) {
            // The close goes on whatever this line met.
        }
    }
    finish(UpdatePassEnd::Abandoned);
}

// One stretch of the pass, up to a copy that runs elsewhere or to the pass's end.
void UpdatePass::step(const std::function<void()>& work) {
    UpdatePassEnd end = UpdatePassEnd::Completed;
    try {
        work();
        if (copy_)
            return;
    } catch (const WindowClosing&) {
        end = UpdatePassEnd::Abandoned;
    } catch (...) {
        error_ = std::current_exception();
        end = UpdatePassEnd::Stopped;
    }
    copy_.reset();
    finish(end); // outside the guard: what the ended handler throws is its own
}

void UpdatePass::finish(UpdatePassEnd end) {
    end_ = end;
    rows_.reset();
    if (end == UpdatePassEnd::Completed)
        removeStaleTemporaries(os_, list_);
    if (ended_)
        ended_(end);
}

void UpdatePass::nextRows() {
    while (!copy_ && !rows_->atEnd()) {
        const int index = rows_->takeNext();
        if (index >= list_.count())
            return;
        row(index);
    }
}

void UpdatePass::row(int index) {
    const UpdateEntry entry = list_.at(index);
    const UpdateCase decided = decideUpdateCase(os_, entry.source, entry.destination, style_);
    switch (decided.kind) {
    case UpdateCase::CopyOver:
        copyOver(entry.source, entry.destination);
        break;
    case UpdateCase::CopyIntoFolder:
        beginCopy({true, entry.source, entry.destination, decided.target});
        break;
    case UpdateCase::LeaveAlone:
    case UpdateCase::Nothing:
        break;
    }
}

void UpdatePass::afterBox() const {
    if (host_.windowClosing())
        throw WindowClosing{};
}

// Case A, up to its copy. The refusal's line is written outside the guarded steps: when it
// cannot be written, the whole pass ends.
void UpdatePass::copyOver(const QString& source, const QString& destination) {
    if (host_.remindBeforeOverwrite()) {
        const bool yes = host_.ask(updateText::question(destination), attentionCaption);
        afterBox();
        if (!yes) {
            host_.log(logText::copyCancelled());
            return;
        }
    }
    beginCopy({false, source, destination, destination});
}

void UpdatePass::beginCopy(PendingCopy copy) {
    copy_ = std::move(copy);
    if (const std::optional<CopyOutcome> outcome = copier_.start(copy_->source, copy_->target))
        afterCopy(*outcome);
}

void UpdatePass::afterCopy(CopyOutcome outcome) {
    const PendingCopy copy = std::move(*copy_);
    copy_.reset();
    if (copy.intoFolder)
        copiedIntoFolder(copy, outcome);
    else
        copiedOver(copy, outcome);
}

// Case A after its copy. A copy that fails is a result, not an error: it gives its line only. An
// error inside the copy step (its line cannot be written) gives the box and the failure line, which
// ends the whole pass when it cannot be written either.
void UpdatePass::copiedOver(const PendingCopy& copy, CopyOutcome outcome) {
    bool stepDone = false;
    if (outcome != CopyOutcome::Error) {
        try {
            host_.log(outcome == CopyOutcome::Copied ? logText::copied(copy.source, copy.destination)
                                                     : logText::copyFailed(copy.source, copy.destination));
            stepDone = true;
        } catch (...) {
        }
    }
    if (!stepDone) {
        if (host_.remindBeforeOverwrite()) {
            host_.showError(updateText::copyFailedBox, errorCaption);
            afterBox();
        }
        host_.log(logText::copyFailed(copy.source, copy.destination));
        return;
    }
    if (outcome != CopyOutcome::Copied || !host_.runAfterCopy())
        return;
    if (!runCopy(copy.destination)) {
        if (host_.remindBeforeOverwrite()) {
            host_.showError(updateText::openFailedBox, errorCaption);
            afterBox();
        }
        host_.log(logText::openFailed(copy.destination));
    }
}

// Case B after its copy: the row becomes a file row whatever the copy gave. All of it is guarded:
// an error ends the row's turn, silently.
void UpdatePass::copiedIntoFolder(const PendingCopy& copy, CopyOutcome outcome) {
    try {
        if (outcome == CopyOutcome::Error)
            return;
        host_.log(outcome == CopyOutcome::Copied ? logText::copied(copy.source, copy.destination)
                                                 : logText::copyFailed(copy.source, copy.destination));
        rewriteDestination(copy);
        if (host_.runAfterCopy() && !runCopy(copy.target) && host_.remindBeforeOverwrite()) {
            host_.showError(updateText::openFailedBox, errorCaption);
            afterBox();
            host_.log(logText::openFailed(copy.target));
        }
    } catch (const WindowClosing&) {
        throw;
    } catch (...) {
    }
}

// The folder row now names the file in it, unless the row was removed or changed during the copy:
// the user's edit wins.
void UpdatePass::rewriteDestination(const PendingCopy& copy) {
    const int index = rows_ ? rows_->current() : -1;
    if (index < 0 || index >= list_.count())
        return;
    UpdateEntry changed = list_.at(index);
    if (changed.source != copy.source || changed.destination != copy.destination)
        return;
    changed.destination = copy.target;
    list_.replace(index, std::move(changed));
}

// True when the file was opened and its line written.
bool UpdatePass::runCopy(const QString& path) {
    try {
        if (!executeSucceeded(host_.executeFile(path)))
            return false;
        host_.log(logText::ran(path));
        return true;
    } catch (...) {
        return false;
    }
}

UpdatePassEnd runUpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host, PathStyle style) {
    CopyInPlace copier(os);
    UpdatePass pass(os, list, host, copier, style);
    pass.start();
    return pass.end().value_or(UpdatePassEnd::Completed);
}

void removeStaleTemporaries(platform::Os& os, const UpdateList& list, const QStringList& alsoWritten) {
    QStringList places = alsoWritten;
    for (int index = 0; index < list.count(); ++index)
        places.append(list.at(index).destination);
    os.removeStaleTemporaries(places);
}

} // namespace tarvonel
