#pragma once

#include <QString>

#include "platform/PathStyle.h"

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
};

// One update pass over the list: newer sources are copied over their destinations, or into their
// folders, with the optional question before overwriting and the optional run afterwards; each
// outcome is logged. A folder destination becomes the file inside it. An error that the pass does
// not catch (a log line it cannot write outside a guarded step) escapes, and the rows after it are
// skipped.
UpdatePassEnd runUpdatePass(platform::Os& os, UpdateList& list, UpdatePassHost& host,
                            PathStyle style = nativePathStyle());

// The texts the pass writes and shows.
namespace updateText {
QString question(const QString& destination);
QString copied(const QString& source, const QString& destination);
QString copyFailed(const QString& source, const QString& destination);
QString ran(const QString& path);
QString openFailed(const QString& path);
extern const QString userCancelled; // " 用户取消文件拷贝..."
extern const QString copyFailedBox; // "拷贝文件失败!"
extern const QString openFailedBox; // "打开文件失败!"
} // namespace updateText

} // namespace tarvonel
