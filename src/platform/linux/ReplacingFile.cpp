/*
 * Replaces a file by writing the new content beside it and renaming it over the target. The
 * constructor checks the target, clears leftovers and opens the new file, unnamed or under a
 * hidden name; the owner then writes through fd() and calls commit(), which syncs, names, closes
 * and renames. temporaryName_ carries the state between these steps: while it is set, a name on
 * disk still has to be removed, and the destructor does so. Names are resolved against the open
 * folder descriptor, so the steps stay in one folder even if its path is renamed meanwhile.
 */
#include "platform/linux/ReplacingFile.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace tarvonel::platform::linux_detail {

namespace {

constexpr qsizetype kRandomLength = 6;
constexpr int kNameAttempts = 100;

QByteArray randomSuffix() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(kRandomLength, Qt::Uninitialized);
    // sizeof counts the closing zero byte, so the bound is 37 - 1 = 36 and the index runs from 0
    // to 35.
    for (char& letter : suffix)
        letter = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return suffix;
}

// EOPNOTSUPP: the file system has no unnamed files; EISDIR: a kernel older than them reads the
// flag as O_DIRECTORY.
bool unnamedFileUnsupported(int code) {
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL;
}

void refuseUnwritable(int folder, const QByteArray& name, const QString& shownPath) {
    // Renaming needs write permission on the folder only, so the file's own permission has to be
    // asked for here. ENOENT passes because there is nothing to protect.
    if (::faccessat(folder, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT &&
        errno != ETXTBSY)
        throwErrno("replace the read-only file", shownPath);
}

struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

} // namespace

QByteArray temporaryPrefix(const QByteArray& targetName) {
    // 10 + 16 + 1 = 27 bytes; with the six random characters a whole name has 33.
    return ".tarvonel-" + QCryptographicHash::hash(targetName, QCryptographicHash::Sha256).toHex().left(16) + '-';
}

ReplacingFile::ReplacingFile(FolderEntry target, QString shownPath, mode_t mode, TemporaryName naming)
    : target_(std::move(target)), shownPath_(std::move(shownPath)) {
    struct stat existing {};
    if (::fstatat(target_.folder.get(), target_.name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode))
            throwErrno("replace", shownPath_, EISDIR);
        // Taken without following links: for a symbolic link this describes the link, which is
        // also what the rename replaces.
        replaced_ = existing;
        refuseUnwritable(target_.folder.get(), target_.name, shownPath_);
    }
    removeStaleTemporaries();
    if (naming == TemporaryName::NoneWherePossible) {
        // Opened in the target's own folder, since neither linkat nor renameat can cross file
        // systems.
        file_.reset(::openat(target_.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file_.valid())
            return;
        if (!unnamedFileUnsupported(errno))
            throwErrno("create the new file for", shownPath_);
    }
    createNamed(mode);
}

ReplacingFile::~ReplacingFile() {
    // An unnamed file needs no removal: it vanishes when its last descriptor closes.
    if (temporaryName_)
        ::unlinkat(target_.folder.get(), temporaryName_->constData(), 0);
}

// Only what this program leaves behind: a regular file with no other name, under a name made for
// this target, this user's (root tidies up after everyone).
void ReplacingFile::removeStaleTemporaries() const {
    const QByteArray prefix = temporaryPrefix(target_.name);
    Fd listed(::openat(target_.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid())
        return;
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listed.get()));
    if (!listing)
        return;
    // From here closedir closes the descriptor; keeping it in listed as well would close it twice.
    listed.release();
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArrayView name(entry->d_name);
        if (name.size() != prefix.size() + kRandomLength || !name.startsWith(prefix))
            continue;
        struct stat info {};
        if (::fstatat(target_.folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_nlink == 1 && (info.st_uid == ::geteuid() || ::geteuid() == 0))
            ::unlinkat(target_.folder.get(), entry->d_name, 0);
    }
}

std::optional<QByteArray> ReplacingFile::freeName(const std::function<bool(const QByteArray&)>& take) const {
    const QByteArray prefix = temporaryPrefix(target_.name);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // `take` must leave errno set when it fails: EEXIST leads to another name, up to 100 in
        // all, and any other error ends the search at once.
        QByteArray name = prefix + randomSuffix();
        if (take(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

void ReplacingFile::createNamed(mode_t mode) {
    temporaryName_ = freeName([&](const QByteArray& name) {
        // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, which freeName
        // answers with a new one.
        file_.reset(::openat(target_.folder.get(), name.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
        return file_.valid();
    });
    if (!temporaryName_)
        throwErrno("create the new file for", shownPath_);
}

// A file with no name cannot be renamed: it gets a hidden one first, for the moment until the rename.
void ReplacingFile::nameTheUnnamed() {
    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file_.get());
    temporaryName_ = freeName([&](const QByteArray& name) {
        // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
        // itself. linkat never overwrites, so a taken name gives EEXIST.
        return ::linkat(AT_FDCWD, self, target_.folder.get(), name.constData(), AT_SYMLINK_FOLLOW) == 0;
    });
    if (!temporaryName_)
        throwErrno("name the new file for", shownPath_);
}

void ReplacingFile::commit() {
    // Synced before the rename, or a crash could leave the target's name on incomplete content.
    if (::fsync(file_.get()) != 0)
        throwErrno("fsync the new file for", shownPath_);
    if (!temporaryName_)
        nameTheUnnamed();
    // Closed before the rename because some file systems report a failed write only here. fd() is
    // no longer usable afterwards.
    if (::close(file_.release()) != 0)
        throwErrno("close the new file for", shownPath_);
    refuseUnwritable(target_.folder.get(), target_.name, shownPath_);
    // Renaming replaces a running program too, where writing into it fails with ETXTBSY.
    if (::renameat(target_.folder.get(), temporaryName_->constData(), target_.folder.get(), target_.name.constData()) !=
        0)
        throwErrno("rename over", shownPath_);
    // The hidden name is gone once renamed; forgetting it before the next step can throw keeps the
    // destructor from unlinking it.
    temporaryName_.reset();
    if (::fsync(target_.folder.get()) != 0 && errno != EINVAL)
        throwErrno("fsync the folder of", shownPath_);
}

} // namespace tarvonel::platform::linux_detail
