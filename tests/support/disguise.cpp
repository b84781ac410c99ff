// A process that passes itself off as a file it never ran, as any user's program can: it takes the
// file name of its argument as its own name (the kernel's comm) and keeps that path among its
// arguments, then says "ready" and sleeps until a signal ends it.
//   disguise PATH
// It dies with the process that started it.
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter || argc < 2)
        return 1;
    const char* slash = std::strrchr(argv[1], '/');
    ::prctl(PR_SET_NAME, slash ? slash + 1 : argv[1]);
    [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, "ready\n", 6);
    for (;;)
        ::pause();
}
