// The update pass as the page's timer runs it: the logic decides, the page answers its questions.
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include "eventlog/EventLog.h"
#include "monitor/ExecuteFile.h"
#include "updater/ProgramPage.h"
#include "updater/UpdatePass.h"
#include "widgets/MessageBox.h"
#include "widgets/PageContext.h"

namespace tarvonel {

namespace {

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
        return ExecuteFile(context_.os, context_.owner, path, QString(), QString());
    }
    void log(const QString& message) override { context_.log.append(message); }
    // A page already destroyed counts as closing: its list went with the window.
    bool windowClosing() const override { return !page_ || context_.isClosing(); }

    bool pageAlive() const { return !page_.isNull(); }

private:
    QPointer<ProgramPage> page_;
    PageContext& context_;
};

} // namespace

// The timer stays off for the whole pass, so passes never overlap, also while a box is open. An
// error escaping the pass leaves it off until the box or the interval is changed again.
void ProgramPage::AppTimerTimer() {
    AppTimer->stop();
    PageHost host(*this, context_);
    if (runUpdatePass(context_.os, list_, host) != UpdatePassEnd::Completed || !host.pageAlive())
        return;
    context_.reloadLogPage();
    // The timer runs while its box is ticked; a pass called with the box unticked leaves it off.
    if (AppTimeCheckBox->isChecked())
        AppTimer->start();
}

} // namespace tarvonel
