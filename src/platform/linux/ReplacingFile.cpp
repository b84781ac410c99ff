#include "platform/linux/ReplacingFile.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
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

// The kernel's answer for this user (modes, ACLs, a read-only mount), and a file without any write
// bit is read-only for root too: the user's mark holds whoever runs the program.
void refuseUnwritable(int folder, const QByteArray& name, const QString& shownPath) {
    struct stat existing {};
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(existing.st_mode) &&
        (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throwErrno("replace the read-only file", shownPath, EACCES);
    if (::faccessat(folder, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT &&
        errno != ETXTBSY)
        throwErrno("replace the read-only file", shownPath);
}

// The hidden names this process is writing under right now, so that tidying up never takes one.
struct InFlight {
    std::mutex mutex;
    std::set<std::tuple<dev_t, ino_t, QByteArray>> names;
};

InFlight& inFlight() {
    static InFlight names;
    return names;
}

std::tuple<dev_t, ino_t, QByteArray> inFlightKey(int folder, const QByteArray& name) {
    struct stat info {};
    ::fstat(folder, &info);
    return {info.st_dev, info.st_ino, name};
}

void markInFlight(int folder, const QByteArray& name, bool writing) {
    InFlight& names = inFlight();
    const std::lock_guard<std::mutex> hold(names.mutex);
    if (writing)
        names.names.insert(inFlightKey(folder, name));
    else
        names.names.erase(inFlightKey(folder, name));
}

bool isInFlight(int folder, const QByteArray& name) {
    InFlight& names = inFlight();
    const std::lock_guard<std::mutex> hold(names.mutex);
    return names.names.count(inFlightKey(folder, name)) != 0;
}

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isSuffixLetter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// ".tarvonel-" + 16 hexadecimal digits + "-" + the random letters: a name only we make.
bool hasTemporaryForm(QByteArrayView name) {
    constexpr QByteArrayView start = ".tarvonel-";
    constexpr qsizetype hashLength = 16;
    if (name.size() != start.size() + hashLength + 1 + kRandomLength || !name.startsWith(start) ||
        name[start.size() + hashLength] != '-')
        return false;
    for (qsizetype at = start.size(); at < start.size() + hashLength; ++at)
        if (!isLowerHex(name[at]))
            return false;
    for (qsizetype at = name.size() - kRandomLength; at < name.size(); ++at)
        if (!isSuffixLetter(name[at]))
            return false;
    return true;
}

struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

} // namespace

// Only what this program leaves behind: a regular file of this user's with no other name, under a
// name of the form we make (for this target when `prefix` is given), not being written now.
void removeLeftovers(int folder, QByteArrayView prefix) {
    Fd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid())
        return;
    std::unique_ptr<DIR, DirCloser> listing(::fdopendir(listed.get()));
    if (!listing)
        return;
    listed.release();
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArrayView name(entry->d_name);
        if (!hasTemporaryForm(name) || !name.startsWith(prefix))
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_nlink == 1 && info.st_uid == ::geteuid() && !isInFlight(folder, name.toByteArray()))
            ::unlinkat(folder, entry->d_name, 0);
    }
}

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
    if (temporaryName_) {
        ::unlinkat(target_.folder.get(), temporaryName_->constData(), 0);
        markInFlight(target_.folder.get(), *temporaryName_, false);
    }
}

void ReplacingFile::removeStaleTemporaries() const {
    removeLeftovers(target_.folder.get(), temporaryPrefix(target_.name));
}

std::optional<QByteArray> ReplacingFile::freeName(const std::function<bool(const QByteArray&)>& take) const {
    const QByteArray prefix = temporaryPrefix(target_.name);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        QByteArray name = prefix + randomSuffix();
        markInFlight(target_.folder.get(), name, true);
        if (take(name))
            return name;
        const int code = errno;
        markInFlight(target_.folder.get(), name, false);
        errno = code;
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
    if (::fsync(file_.get()) != 0)
        throwErrno("fsync the new file for", shownPath_);
    if (!temporaryName_)
        nameTheUnnamed();
    if (::close(file_.release()) != 0)
        throwErrno("close the new file for", shownPath_);
    refuseUnwritable(target_.folder.get(), target_.name, shownPath_);
    // Renaming replaces a running program too, where writing into it fails with ETXTBSY.
    if (::renameat(target_.folder.get(), temporaryName_->constData(), target_.folder.get(), target_.name.constData()) !=
        0)
        throwErrno("rename over", shownPath_);
    markInFlight(target_.folder.get(), *temporaryName_, false);
    temporaryName_.reset();
    if (::fsync(target_.folder.get()) != 0 && errno != EINVAL)
        throwErrno("fsync the folder of", shownPath_);
}

} // namespace tarvonel::platform::linux_detail
