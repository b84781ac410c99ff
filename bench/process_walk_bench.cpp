// The process walk and the module walk on a machine with 2,000 extra processes, against ps listing
// the same processes with their names and command lines.
#include "platform/Os.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using tarvonel::platform::systemOs;

constexpr int kExtraProcesses = 2000;
// Left to the user's other programs when the process limit is close.
constexpr rlim_t kProcessReserve = 200;

pid_t moduleWalkTarget = -1;

// Copies of the sleeper, started before the benchmarks and killed and reaped after them. Each dies
// with this program too, so an interrupted run leaves none behind.
class Sleepers {
public:
    explicit Sleepers(int wanted) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        char program[] = TARVONEL_SLEEPER;
        char* argv[] = {program, nullptr};
        for (int i = 0; i < wanted; ++i) {
            pid_t pid = -1;
            if (::posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0)
                break;
            pids_.push_back(pid);
        }
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        // Each says "ready\n" in one write once it runs; the pipe holds all 2,000 of them.
        const std::size_t expected = pids_.size() * 6;
        std::size_t heard = 0;
        char buffer[4096];
        while (heard < expected) {
            const ssize_t got = ::read(ready[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            heard += static_cast<std::size_t>(got);
        }
        ::close(ready[0]);
    }
    ~Sleepers() {
        for (pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;

    int count() const { return static_cast<int>(pids_.size()); }
    pid_t first() const { return pids_.empty() ? -1 : pids_.front(); }

private:
    std::vector<pid_t> pids_;
};

// As many as wanted, unless the user's process limit would leave too little room.
int sleepersAllowed(int wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const auto running = static_cast<rlim_t>(systemOs().walkProcesses().size());
    if (limit.rlim_cur <= running + kProcessReserve)
        return 0;
    return static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(wanted), limit.rlim_cur - running - kProcessReserve));
}

void BM_ProcessWalk(benchmark::State& state) {
    std::size_t listed = 0;
    for (auto _ : state) {
        const std::vector<tarvonel::platform::ProcessEntry> processes = systemOs().walkProcesses();
        listed = processes.size();
        benchmark::DoNotOptimize(processes.data());
    }
    state.counters["processes"] = static_cast<double>(listed);
}
BENCHMARK(BM_ProcessWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole program run to its end with its output read, as a program using it would; its processor
// time (all its threads, user and system) is added to `cpuMs`.
bool runToTheEnd(char* const argv[], double& cpuMs) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::size_t bytes = 0;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(output[0], buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno != EINTR)
            break;
        bytes += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    benchmark::DoNotOptimize(bytes);
    if (started != 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpuMs += ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ps with one line per process: its ID, name and command line.
void BM_PsListing(benchmark::State& state) {
    char program[] = "ps";
    char e[] = "-e";
    char o[] = "-o";
    char columns[] = "pid=,comm=,args=";
    char* argv[] = {program, e, o, columns, nullptr};
    double cpuMs = 0;
    for (auto _ : state) {
        if (!runToTheEnd(argv, cpuMs)) {
            state.SkipWithError("ps did not run");
            return;
        }
    }
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PsListing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk as a whole program doing one walk (nothing remembered from an earlier one), timed as ps is.
void BM_WalkProgram(benchmark::State& state) {
    char program[] = TARVONEL_WALK_ONCE;
    char* argv[] = {program, nullptr};
    double cpuMs = 0;
    for (auto _ : state) {
        if (!runToTheEnd(argv, cpuMs)) {
            state.SkipWithError("walk_once did not run");
            return;
        }
    }
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// What no walk can go below: every process's stat file opened, read and closed, nothing else.
void BM_StatFilesAlone(benchmark::State& state) {
    for (auto _ : state) {
        DIR* listing = ::opendir("/proc");
        if (!listing) {
            state.SkipWithError("no /proc");
            return;
        }
        char path[300];
        char line[4096];
        std::size_t read = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
            const int file = ::openat(::dirfd(listing), path, O_RDONLY | O_CLOEXEC);
            if (file < 0)
                continue;
            if (::read(file, line, sizeof line) > 0)
                ++read;
            ::close(file);
        }
        ::closedir(listing);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_StatFilesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModuleWalk(benchmark::State& state) {
    if (moduleWalkTarget <= 0) {
        state.SkipWithError("no sleeper running");
        return;
    }
    std::size_t modules = 0;
    for (auto _ : state) {
        const auto entries = systemOs().walkModules(static_cast<std::uint32_t>(moduleWalkTarget));
        modules = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["modules"] = static_cast<double>(modules);
}
BENCHMARK(BM_ModuleWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int allowed = sleepersAllowed(kExtraProcesses);
    if (allowed < kExtraProcesses)
        std::fprintf(stderr, "process_walk_bench: the process limit leaves room for %d extra processes only\n",
                     allowed);
    const Sleepers sleepers(std::max(allowed, 1));
    if (sleepers.count() < allowed)
        std::fprintf(stderr, "process_walk_bench: started %d of %d extra processes\n", sleepers.count(), allowed);
    moduleWalkTarget = sleepers.first();
    // Left to run for a while, as a user's programs have: a walk reads a process that started
    // moments ago at every walk, in case it runs another program.
    std::this_thread::sleep_for(std::chrono::seconds(11));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
