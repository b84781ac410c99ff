#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a piece of a test in a forked child, for what a test process cannot do to itself: drop
// root's privileges, or mount a file system of its own. The body returns "" when all went as
// expected, else what went wrong; a body that cannot set itself up returns "skip: why".
namespace forked_body {

inline std::string run(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("fork: ") + std::strerror(errno);
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("threw: ") + error.what();
        } catch (...) {
            report = "threw";
        }
        (void)!::write(pipeEnds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        report.append(buffer, static_cast<size_t>(count));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process ended abnormally" + (report.empty() ? "" : ": " + report);
    return report;
}

// The user the body runs as when the tests run as root.
constexpr uid_t unprivilegedUser = 65534; // nobody
constexpr gid_t unprivilegedGroup = 65534;

// As a user whom file permissions bind: nobody when the tests run as root, else the tests' own user.
inline std::string runUnprivileged(const std::function<std::string()>& body) {
    return run([&]() -> std::string {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                                 ::setresgid(unprivilegedGroup, unprivilegedGroup, unprivilegedGroup) != 0 ||
                                 ::setresuid(unprivilegedUser, unprivilegedUser, unprivilegedUser) != 0))
            return std::string("skip: cannot become nobody: ") + std::strerror(errno);
        return body();
    });
}

// A user other than root may still mount inside a user namespace of its own, as its root.
inline bool writeProcFile(const char* name, const std::string& text) {
    const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

inline bool becomeRootOfOwnUserNamespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    return ::unshare(CLONE_NEWUSER) == 0 && writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// With a tmpfs of `size` (as mount's size= takes it) mounted on `folder`, seen by the child alone.
inline std::string runWithSmallFileSystem(const QString& folder, const char* size,
                                          const std::function<std::string()>& body) {
    return run([&]() -> std::string {
        if (::geteuid() != 0 && !becomeRootOfOwnUserNamespace())
            return std::string("skip: no user namespace of our own: ") + std::strerror(errno);
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("skip: no mount namespace of our own (needs CAP_SYS_ADMIN): ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: cannot make the mounts private: ") + std::strerror(errno);
        const std::string options = std::string("size=") + size;
        if (::mount("tarvonel-test", folder.toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0)
            return std::string("skip: cannot mount a tmpfs: ") + std::strerror(errno);
        return body();
    });
}

} // namespace forked_body
