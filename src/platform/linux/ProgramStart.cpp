#include "platform/linux/Fd.h"
#include "platform/linux/LinuxOs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tarvonel::platform {

using linux_detail::nativePath;

namespace {

Os::StartResult resultOf(int error) {
    switch (error) {
    case 0: return Os::StartResult::Started;
    case ENOENT:
    case ENOTDIR: return Os::StartResult::NotFound;
    case EACCES:
    case EPERM: return Os::StartResult::AccessDenied;
    default: return Os::StartResult::Failed;
    }
}

// A started program stays our child: an exited one that nobody waits for stays a zombie, which
// the process walk still lists under its name, so a monitored program would seem to run forever.
// Its waiter starts with every signal blocked: the program's own threads keep handling them.
void reapWhenItEnds(pid_t child) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the program runs all the same, and is reaped when we end.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // Returns 0 or the error number of the first step that failed. `output`, when given, takes
    // the program's standard output in place of /dev/null.
    int prepare(const QByteArray& folder, int output = -1) {
        // Its own session, a clean signal state: nothing of ours (a blocked or ignored SIGTERM)
        // must keep the program from being ended later.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        int error = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                               POSIX_SPAWN_SETSIGDEF);
        error = error ? error : posix_spawnattr_setsigmask(&attributes_, &none);
        error = error ? error : posix_spawnattr_setsigdefault(&attributes_, &all);
        error = error ? error : posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output >= 0)
            error = error ? error : posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
        else
            error = error ? error : posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        error = error ? error : posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // None of our own files reaches the program, whether or not it was opened close-on-exec.
        error = error ? error : posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        if (!error && !folder.isEmpty())
            error = posix_spawn_file_actions_addchdir_np(&actions_, folder.constData());
        return error;
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Starts `programPath` with `words` as its argument list (the program's name first), in its own
// session; 0 and the child, or the error number of the step that failed.
std::pair<int, pid_t> spawn(const QByteArray& programPath, std::vector<QByteArray> words, const QByteArray& folder,
                            int output = -1) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    SpawnSettings settings;
    if (const int error = settings.prepare(folder, output))
        return {error, 0};
    pid_t child = 0;
    // posix_spawn, never posix_spawnp: no search, no shell, and a failed exec comes back as its error.
    const int error =
        ::posix_spawn(&child, programPath.constData(), settings.actions(), settings.attributes(), argv.data(), environ);
    return {error, child};
}

// The exit status of `child` once it has ended, or nothing when it still runs at the deadline.
// On the event loop's thread the loop runs on meanwhile, without user input (which waits), so the
// window keeps painting and its timers tick.
std::optional<int> exitStatusWithin(pid_t child, int limitMs) {
    const QCoreApplication* application = QCoreApplication::instance();
    const bool onEventLoop = application && QThread::currentThread() == application->thread();
    // Turns readable when the child exits (Debian 12 declares no C-linkage wrapper: call the kernel).
    const linux_detail::Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, child, 0u)));
    const QDeadlineTimer deadline(limitMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (deadline.hasExpired())
            return std::nullopt;
        if (onEventLoop)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const int slice = static_cast<int>(std::min<qint64>(10, deadline.remainingTime()));
        if (exited.valid()) {
            pollfd ready{exited.get(), POLLIN, 0};
            ::poll(&ready, 1, slice);
        } else {
            ::usleep(static_cast<useconds_t>(slice) * 1000);
        }
    }
}

// The desktop opener's answer (xdg-open: 2 no such file, 3 no program for it, 4 its program failed).
Os::OpenResult openResultOf(int status) {
    if (!WIFEXITED(status))
        return Os::OpenResult::Failed;
    switch (WEXITSTATUS(status)) {
    case 0: return Os::OpenResult::Opened;
    case 2: return Os::OpenResult::NotFound;
    case 3:
    case 4: return Os::OpenResult::NoProgram;
    default: return Os::OpenResult::Failed;
    }
}

} // namespace

bool LinuxOs::isExecutableFile(const QString& path) const {
    if (path.isEmpty())
        return false;
    const QByteArray name = nativePath(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The effective IDs decide, as they do for the exec itself.
    return ::faccessat(AT_FDCWD, name.constData(), X_OK, AT_EACCESS) == 0;
}

Os::StartResult LinuxOs::startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    if (program.isEmpty())
        return StartResult::NotFound;
    // Taken against our own folder, not against `folder`, which the child enters before the exec.
    const QByteArray programPath = nativePath(QFileInfo(program).absoluteFilePath());

    std::vector<QByteArray> words;
    words.reserve(static_cast<size_t>(arguments.size()) + 1);
    words.push_back(nativePath(program));
    for (const QString& argument : arguments)
        words.push_back(nativePath(argument));
    const auto [error, child] = spawn(programPath, std::move(words), nativePath(folder));
    if (error != 0)
        return resultOf(error);
    reapWhenItEnds(child);
    return StartResult::Started;
}

Os::OpenResult LinuxOs::openWithDesktop(const QString& absolutePath) {
    // The path is the opener's one argument, and begins with "/": it can never read as an option.
    if (!absolutePath.startsWith(u'/'))
        return OpenResult::NotFound;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return OpenResult::NoProgram;
    const QByteArray openerPath = nativePath(opener);
    const auto [error, child] = spawn(openerPath, {openerPath, nativePath(absolutePath)}, {});
    if (error != 0)
        return error == ENOENT || error == EACCES ? OpenResult::NoProgram : OpenResult::Failed;
    if (const std::optional<int> status = exitStatusWithin(child, desktopAnswerLimitMs))
        return openResultOf(*status);
    // Still at work: some desktops' openers stay until the program they started for the file ends.
    reapWhenItEnds(child);
    return OpenResult::Opened;
}

bool LinuxOs::openAddress(const QString& address) {
    // A scheme first: the address can never read as an option or as a file of ours.
    const bool web = address.startsWith(QLatin1String("https:")) || address.startsWith(QLatin1String("http:"));
    if (!web && !address.startsWith(QLatin1String("mailto:")))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    const QByteArray openerPath = nativePath(opener);
    const auto [error, child] = spawn(openerPath, {openerPath, address.toUtf8()}, {});
    if (error != 0)
        return false;
    reapWhenItEnds(child);
    return true;
}

std::optional<QString> LinuxOs::defaultProgramFor(const QString& mimeType) {
    // A type is "main/sub": it can never read as an option of the query.
    if (mimeType.isEmpty() || mimeType.startsWith(u'-') || !mimeType.contains(u'/'))
        return std::nullopt;
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return std::nullopt;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    linux_detail::Fd reading(ends[0]);
    linux_detail::Fd writing(ends[1]);
    const QByteArray queryPath = nativePath(query);
    const auto [error, child] =
        spawn(queryPath, {queryPath, "query", "default", mimeType.toUtf8()}, {}, writing.get());
    writing.reset();
    if (error != 0)
        return std::nullopt;
    const std::optional<int> status = exitStatusWithin(child, desktopAnswerLimitMs);
    if (!status) {
        reapWhenItEnds(child);
        return std::nullopt;
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        return std::nullopt;
    // The answer is one short line; it is all in the pipe once the query has ended.
    QByteArray answer;
    char piece[512];
    ::fcntl(reading.get(), F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(reading.get(), piece, sizeof piece)) > 0 && answer.size() < 4096;)
        answer.append(piece, got);
    const QString program = QString::fromUtf8(answer).trimmed();
    if (program.isEmpty())
        return std::nullopt;
    return program;
}

} // namespace tarvonel::platform
