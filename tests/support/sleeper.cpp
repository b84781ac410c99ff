// A process for the tests to look at and end: it says "ready" on its output once it has started,
// then sleeps until a signal ends it.
//   sleeper [--ignore-term]
// It dies with the process that started it, so a crashed test leaves nothing behind.
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter)
        return 1;
    if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0)
        std::signal(SIGTERM, SIG_IGN);
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, "ready\n", 6);
    for (;;)
        ::pause();
}
