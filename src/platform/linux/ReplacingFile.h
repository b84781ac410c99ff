#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <sys/stat.h>

#include "platform/linux/FolderEntry.h"

namespace tarvonel::platform::linux_detail {

// Where the new content waits until it is complete.
enum class TemporaryName {
    NoneWherePossible, // an unnamed file (O_TMPFILE); a hidden name where the file system has none
    Hidden,            // a hidden name from the start, as on a file system without unnamed files
};

// The new content of a file, written beside it and put in its place in one step once complete.
// Until then it has no name where the file system allows, else a hidden name of fixed length made
// from the target's name; whatever a crash leaves under such a name, the next replacement of the
// same target removes first.
class ReplacingFile {
public:
    // Refuses a target this user may not write (the kernel's answer: modes, ACLs, a read-only
    // mount) and a folder. A running program may be replaced: it is never written into. `mode` is
    // the new file's mode when created, the umask applying. Throws OsError.
    ReplacingFile(FolderEntry target, QString shownPath, mode_t mode,
                  TemporaryName naming = TemporaryName::NoneWherePossible);
    // A new file not committed is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    int fd() const { return file_.get(); }
    const QString& shownPath() const { return shownPath_; }
    // The file to be replaced as it was when this began; nothing for a new file.
    const std::optional<struct stat>& replaced() const { return replaced_; }

    // fsync, then the new file takes the target's place (a target made read-only meanwhile is
    // still refused), then fsync of the folder. Throws OsError; the old target is intact then.
    void commit();

private:
    void removeStaleTemporaries() const;
    // A hidden name for the new file that `take` could make its own; nothing when every try was
    // taken or `take` failed otherwise (errno tells).
    std::optional<QByteArray> freeName(const std::function<bool(const QByteArray&)>& take) const;
    void createNamed(mode_t mode);
    void nameTheUnnamed();

    FolderEntry target_;
    QString shownPath_;
    std::optional<struct stat> replaced_;
    Fd file_;
    std::optional<QByteArray> temporaryName_; // while the new file has a name of its own
};

// Removes what interrupted writes left in the folder open as `folder`: this user's own files under
// a hidden name of the form the program makes (with `prefix`, for one target only), none that this
// process is writing now. Never fails: what cannot be removed stays.
void removeLeftovers(int folder, QByteArrayView prefix = {});

// The start of every hidden name the new file of `targetName` may have: the same for every target
// of that name, and of a fixed length however long the name.
QByteArray temporaryPrefix(const QByteArray& targetName);

} // namespace tarvonel::platform::linux_detail

namespace tarvonel::platform {
enum class FileAccess;
}

namespace tarvonel::platform::linux_detail {

// The seam's writeFileAtomically and copyFileReplacing with the waiting place chosen: the seam
// takes NoneWherePossible; a test takes Hidden to try what other file systems get.
void writeReplacing(const QString& path, const QByteArray& bytes, FileAccess access, TemporaryName naming);
// The same, the bytes coming piece by piece until an empty one.
void writeReplacing(const QString& path, const NextPiece& nextPiece, FileAccess access, TemporaryName naming);
void copyReplacing(const QString& source, const QString& target, TemporaryName naming,
                   const std::atomic<bool>* cancel = nullptr);

} // namespace tarvonel::platform::linux_detail
