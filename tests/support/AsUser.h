#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Two accounts for the tests where permissions matter, which root ignores: root prepares the
// files, then each side runs as its own user through setpriv (util-linux).
namespace as_user {

constexpr uid_t kUser = 61000;      // the user the program runs for; an id no account has
constexpr uid_t kOtherUser = 65534; // nobody: another account on the machine

inline QString setprivProgram() {
    return QStringLiteral("/usr/bin/setpriv");
}

// Empty when the tests can become other users here; else why they cannot.
inline QString unavailable() {
    if (::geteuid() != 0)
        return QStringLiteral("needs root to become other users");
    if (!QFileInfo(setprivProgram()).isExecutable())
        return QStringLiteral("needs setpriv (util-linux)");
    return {};
}

constexpr gid_t kSharedGroup = 61500; // a group both users belong to, when a test says so

inline QStringList setprivArguments(uid_t user, const QString& program, const QStringList& arguments,
                                    std::optional<gid_t> group = std::nullopt) {
    const QString id = QString::number(user);
    const QString groups = group ? "--groups=" + QString::number(*group) : QStringLiteral("--clear-groups");
    return QStringList{"--reuid=" + id, "--regid=" + id, groups, program} + arguments;
}

// How a program is run as its user.
struct RunOptions {
    std::optional<gid_t> group; // a supplementary group
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString wrapper; // a program that runs it, when given (e.g. without openat2)
};

inline void startAs(QProcess& process, uid_t user, const QString& program, const QStringList& arguments,
                    const RunOptions& options) {
    process.setProcessEnvironment(options.environment);
    process.start(setprivProgram(),
                  options.wrapper.isEmpty()
                      ? setprivArguments(user, program, arguments, options.group)
                      : setprivArguments(user, options.wrapper, QStringList{program} + arguments, options.group));
}

// Runs `program` as `user` and gives what it printed; the umask is the caller's.
inline QByteArray run(uid_t user, const QString& program, const QStringList& arguments,
                      const RunOptions& options = {}) {
    QProcess process;
    startAs(process, user, program, arguments, options);
    if (!process.waitForFinished(120000))
        return "<did not finish>";
    return process.readAllStandardOutput().trimmed();
}

inline bool giveTo(const QString& path, uid_t user) {
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

inline bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

inline mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(07777 + 1);
}

// A temporary folder both users can reach, holding the user's own folder ("user", theirs alone)
// and a folder everyone may write, with the sticky bit ("shared"), as /tmp is.
class SharedFolders {
public:
    SharedFolders() {
        ok_ = dir_.isValid() && setMode(dir_.path(), 0755) && QDir(dir_.path()).mkdir("user") &&
              giveTo(user(), kUser) && setMode(user(), 0700) && QDir(dir_.path()).mkdir("shared") &&
              setMode(shared(), 01777);
    }
    bool ok() const { return ok_; }
    QString user(const QString& name = {}) const { return place("user", name); }
    QString shared(const QString& name = {}) const { return place("shared", name); }

    // A file of `owner` with `bytes`, made by root.
    QString make(const QString& path, const QByteArray& bytes, uid_t owner = kUser, mode_t mode = 0644) const {
        QFile file(path);
        const bool made = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        file.close();
        return made && giveTo(path, owner) && setMode(path, mode) ? path : QString();
    }
    // A symbolic link at `path` to `target`, made by `owner` itself.
    bool link(const QString& target, const QString& path, uid_t owner) const {
        QProcess ln;
        ln.start(setprivProgram(), setprivArguments(owner, "/bin/ln", {"-s", target, path}));
        return ln.waitForFinished(60000) && ln.exitCode() == 0 && QFileInfo(path).isSymLink();
    }

private:
    QString place(const QString& folder, const QString& name) const {
        return dir_.path() + '/' + folder + (name.isEmpty() ? QString() : '/' + name);
    }

    QTemporaryDir dir_;
    bool ok_ = false;
};

} // namespace as_user
