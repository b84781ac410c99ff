#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/PathStyle.h"
#include "lists/PassRows.h"
#include "updater/UpdateCopier.h"

namespace tarvonel {

class UpdateList;

namespace platform {
class Os;
}

// What the update pass needs of the window. The settings are read at the moment they are needed.
class UpdatePassHost {
public:
    virtual ~UpdatePassHost() = default;

    virtual bool remindBeforeOverwrite() const = 0; // RemindRadioButton chosen
    virtual bool runAfterCopy() const = 0;          // RunAppCheckBox ticked
    // A question with Yes and No, No the default; true for Yes.
    virtual bool ask(const QString& text, const QString& caption) = 0;
    // A message with the error icon and an OK button.
    virtual void showError(const QString& text, const QString& caption) = 0;
    // Opens a file as ExecuteFile does: above 32 is success.
    virtual int executeFile(const QString& path) = 0;
    // Appends one line to the event log; throws when it cannot.
    virtual void log(const QString& message) = 0;
    // True once the window's close has begun (it can, from the tray, while a box of the pass is open).
    virtual bool windowClosing() const = 0;
};

enum class UpdatePassEnd {
    Completed, // every row had its turn
    Abandoned, // the window began to close: from then on the pass touched nothing
    Stopped,   // an error the pass does not catch ended it: the rows after it were skipped
};

// One update pass over the list: newer sources are copied over their destinations, or into their
// folders, with the optional question before overwriting and the optional run afterwards; each
// outcome is logged. A folder destination becomes the file inside it. An error that the pass does
// not catch (a log line it cannot write outside a guarded step) ends it, and the rows after it are
// skipped.
//
// The copies are the copier's: when it copies elsewhere the pass waits, touching nothing, and goes
// on in order from copyEnded. The questions and messages stay on the pass's own thread.
class UpdatePass {
public:
    UpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host, UpdateCopier& copier,
               PathStyle style = nativePathStyle());
    ~UpdatePass();
    UpdatePass(const UpdatePass&) = delete;
    UpdatePass& operator=(const UpdatePass&) = delete;

    // Called once, when the pass has ended.
    void onEnded(std::function<void(UpdatePassEnd)> ended) { ended_ = std::move(ended); }
    // Goes through the rows until a copy is under way elsewhere or the pass has ended. An error
    // that ends the pass (Stopped) is thrown on from here.
    void start();
    // The copy the pass waits for has ended: its row goes on, then the rows after it. An error
    // that ends the pass is discarded, as the program's error handler would.
    void copyEnded(CopyOutcome outcome);
    // The window is closing while the copy runs, which has ended or been stopped: a copy that ended
    // on its own keeps its line (and a folder row its new destination); nothing more is done.
    void settleAtClose(CopyOutcome outcome);

    bool waitingForCopy() const { return copy_.has_value() && !end_; }
    std::optional<UpdatePassEnd> end() const { return end_; }

private:
    struct PendingCopy {
        bool intoFolder = false;
        QString source;
        QString destination; // as the row held it when its turn began
        QString target;
    };

    void step(const std::function<void()>& work);
    void nextRows();
    void row(int index);
    void copyOver(const QString& source, const QString& destination);
    void beginCopy(PendingCopy copy);
    void afterCopy(CopyOutcome outcome);
    void copiedOver(const PendingCopy& copy, CopyOutcome outcome);
    void copiedIntoFolder(const PendingCopy& copy, CopyOutcome outcome);
    void rewriteDestination(const PendingCopy& copy);
    bool runCopy(const QString& path);
    void afterBox() const;
    void finish(UpdatePassEnd end);

    platform::Os& os_;
    UpdateList& list_;
    UpdatePassHost& host_;
    UpdateCopier& copier_;
    PathStyle style_;
    std::unique_ptr<PassRows> rows_;
    std::optional<PendingCopy> copy_;
    std::optional<UpdatePassEnd> end_;
    std::exception_ptr error_;
    std::function<void(UpdatePassEnd)> ended_;
};

// Removes what interrupted writes left beside the list's destinations (and beside `alsoWritten`,
// the program's own files): this user's stale temporaries, at start and after each pass.
void removeStaleTemporaries(platform::Os& os, const UpdateList& list, const QStringList& alsoWritten = {});

// One whole pass with the copies done in place; an error that ends it is thrown on.
UpdatePassEnd runUpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host,
                            PathStyle style = nativePathStyle());

// The texts the pass shows; its log lines are the log's own (logText).
namespace updateText {
QString question(const QString& destination);
extern const QString copyFailedBox; // "拷贝文件失败!"
extern const QString openFailedBox; // "打开文件失败!"
} // namespace updateText

} // namespace tarvonel
