// The update pass as the page's timer runs it: the logic decides, the page answers its questions,
// and the copies run on the copier's thread while the window goes on.
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "eventlog/EventLog.h"
#include "platform/ExecuteFile.h"
#include "updater/BackgroundCopier.h"
#include "updater/ProgramPage.h"
#include "updater/UpdatePass.h"
#include "widgets/MessageBox.h"
#include "widgets/PageContext.h"

namespace tarvonel {

namespace {

// A close that finds a copy stuck in the system waits this long for it, then ends all the same.
constexpr std::chrono::seconds closePatience(5);

class PageHost final : public UpdatePassHost {
public:
    PageHost(ProgramPage& page, PageContext& context) : page_(&page), context_(context) {}

    bool remindBeforeOverwrite() const override { return page_->RemindRadioButton->isChecked(); }
    bool runAfterCopy() const override { return page_->RunAppCheckBox->isChecked(); }
    bool ask(const QString& text, const QString& caption) override {
        return widgets::askYesNo(context_.owner, text, caption);
    }
    void showError(const QString& text, const QString& caption) override {
        widgets::showMessage(context_.owner, text, caption, widgets::BoxIcon::Error);
    }
    int executeFile(const QString& path) override {
        return ExecuteFile(context_.os, path, QString(), QString());
    }
    void log(const QString& message) override { context_.log.append(message); }
    // A page already destroyed counts as closing: its list went with the window.
    bool windowClosing() const override { return !page_ || context_.isClosing(); }

private:
    QPointer<ProgramPage> page_;
    PageContext& context_;
};

// Hands every copy to the page's copier; its end comes back through the page.
class PageCopier final : public UpdateCopier {
public:
    explicit PageCopier(BackgroundCopier& copier) : copier_(copier) {}
    std::optional<CopyOutcome> start(const QString& source, const QString& target) override {
        try {
            copier_.start(source, target);
            return std::nullopt;
        } catch (const std::system_error&) {
            return CopyOutcome::Error; // no thread to copy on: an error of the copy step
        }
    }

private:
    BackgroundCopier& copier_;
};

} // namespace

// One pass with what it talks to. Held shared, so that a handler that runs it keeps it whole
// even when a box of the pass lets the window go meanwhile.
struct ProgramPage::PassRun {
    PassRun(ProgramPage& page, PageContext& context, UpdateList& list, BackgroundCopier& backgroundCopier)
        : host(page, context), copier(backgroundCopier), pass(context.os, list, host, copier) {}
    PageHost host;
    PageCopier copier;
    UpdatePass pass;
};

bool ProgramPage::updatePassRunning() const {
    return pass_ && !pass_->pass.end();
}

// The timer stays off for the whole pass, its copies and boxes included, so passes never overlap.
// An error escaping the pass leaves it off until the box or the interval is changed again.
void ProgramPage::AppTimerTimer() {
    AppTimer->stop();
    if (updatePassRunning())
        return;
    pass_ = std::make_shared<PassRun>(*this, context_, list_, *copier_);
    const std::shared_ptr<PassRun> run = pass_;
    run->pass.onEnded([page = QPointer<ProgramPage>(this)](UpdatePassEnd end) {
        if (page)
            page->passEnded(end);
    });
    run->pass.start();
}

void ProgramPage::copyEnded(CopyOutcome outcome) {
    if (const std::shared_ptr<PassRun> run = pass_)
        run->pass.copyEnded(outcome);
}

void ProgramPage::passEnded(UpdatePassEnd end) {
    if (end == UpdatePassEnd::Completed && !context_.isClosing()) {
        context_.reloadLogPage();
        // The timer runs while its box is ticked; a pass called with the box unticked leaves it off.
        if (AppTimeCheckBox->isChecked())
            AppTimer->start();
    }
    emit updatePassEnded();
}

void ProgramPage::endPassAtClose() {
    AppTimer->stop();
    const std::shared_ptr<PassRun> run = pass_;
    if (!run || !run->pass.waitingForCopy())
        return;
    run->pass.settleAtClose(copier_->cancelAndWait(closePatience).value_or(CopyOutcome::Cancelled));
}

} // namespace tarvonel
