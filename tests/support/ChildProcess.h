#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace child_process {

using namespace std::chrono_literals;

// Long enough for the forced end after the grace period on a loaded machine; a bound, not a measurement.
inline constexpr auto kEndLimit = 30s;

// A process the test started. Its input is a pipe the test holds, so a script can block reading it;
// it says "ready" on its output once it has started, for the kernel finishes an exec (the process's
// name, its libraries) only after the starter has gone on. Killed and reaped when it goes out of scope.
class Child {
public:
    // `firstInput`, when given, is written to its input first (commands for a shell reading them there).
    Child(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {},
          const QByteArray& firstInput = {}) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        inputEnd_ = input[1];
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            return;
        }
        std::vector<QByteArray> words{QFile::encodeName(program)};
        for (const QString& argument : arguments)
            words.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const QByteArray folder = QFile::encodeName(workingFolder);
        if (!folder.isEmpty())
            ::posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            pid_ = pid;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        if (pid_ > 0 && !firstInput.isEmpty() &&
            ::write(inputEnd_, firstInput.constData(), size_t(firstInput.size())) != firstInput.size())
            pid_ = -1;
        if (pid_ > 0) {
            pollfd said{output[0], POLLIN, 0};
            char byte = 0;
            ready_ = ::poll(&said, 1, static_cast<int>(std::chrono::milliseconds(kEndLimit).count())) == 1 &&
                     ::read(output[0], &byte, 1) == 1;
        }
        ::close(output[0]);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (inputEnd_ >= 0)
            ::close(inputEnd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && ready_; }
    std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }

    // True while it has not exited; reaps it once it has.
    bool running() {
        if (reaped_)
            return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_)
            reaped_ = true;
        return !reaped_;
    }
    // Waits for it to end, up to `limit`; true when it did.
    bool waitForEnd(std::chrono::seconds limit = kEndLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return reaped_;
    }
    // The signal that ended it, or 0.
    int endingSignal() const { return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
    // Ends it and leaves it a zombie: exited, not yet reaped.
    void killAndLeaveUnreaped() {
        ::kill(pid_, SIGKILL);
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    }
    void killAndReap() {
        ::kill(pid_, SIGKILL);
        waitForEnd();
    }

private:
    pid_t pid_ = -1;
    int inputEnd_ = -1;
    int status_ = 0;
    bool ready_ = false;
    bool reaped_ = false;
};

// A copy of the test process that runs `program` once told to: until then it is listed as the
// test's own executable, afterwards as the program (which says "ready"). Killed and reaped when
// it goes out of scope.
class ExecOnCue {
public:
    explicit ExecOnCue(const QByteArray& program) : program_(program) {
        int go[2];
        int ready[2];
        if (::pipe2(go, O_CLOEXEC) != 0)
            return;
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            ::close(go[0]);
            ::close(go[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            char byte;
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::dup2(ready[1], STDOUT_FILENO);
            char* const argv[] = {const_cast<char*>(program_.constData()), nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(go[0]);
        ::close(ready[1]);
        go_ = go[1];
        ready_ = ready[0];
    }
    ~ExecOnCue() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (go_ >= 0)
            ::close(go_);
        if (ready_ >= 0)
            ::close(ready_);
    }
    ExecOnCue(const ExecOnCue&) = delete;
    ExecOnCue& operator=(const ExecOnCue&) = delete;

    bool started() const { return pid_ > 0; }
    std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }
    // Tells it to run the program; true once the program said it runs.
    bool runTheProgram() {
        if (::write(go_, "x", 1) != 1)
            return false;
        pollfd said{ready_, POLLIN, 0};
        return ::poll(&said, 1, static_cast<int>(std::chrono::milliseconds(kEndLimit).count())) == 1;
    }

private:
    QByteArray program_;
    pid_t pid_ = -1;
    int go_ = -1;
    int ready_ = -1;
};

} // namespace child_process
