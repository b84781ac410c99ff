// One monitor pass on the real window (offscreen, shown on the process page), with nothing to
// start or end, across a grid of rows {10, 50, 200} and processes {250, 1,000, 5,000}: its time, its
// processor time (the whole program, and the window's thread alone) and the longest wait of the
// event loop while it runs, which is what a user sees as a frozen window.
#include <benchmark/benchmark.h>

#include "WindowBenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "lists/MonitorList.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"
#include "text/Gbk.h"

extern char** environ;

namespace {

using tarvonel::platform::systemOs;

constexpr int kMostRows = 200;
constexpr qsizetype kBigLog = 50 * 1024 * 1024;
// Longer than the walk counts a process as just started.
constexpr qint64 kSettledMs = 11'000;

// Copies of the sleeper, each started once and said ready; killed and reaped at the end, and
// dying with this program in any case.
class Programs {
public:
    void start(const QString& path) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        QByteArray program = QFile::encodeName(path);
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) == 0)
            pids_.push_back(pid);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        char said[8];
        while (::read(ready[0], said, sizeof said) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
    }
    ~Programs() {
        for (pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }

private:
    std::vector<pid_t> pids_;
};

// The machine grows as the benchmarks ask: watched programs for the rows, fillers for the count.
struct Machine {
    QTemporaryDir folder;
    Programs programs;
    QStringList running; // the rows' programs, one process each
    QStringList absent;  // programs no process bears the name of
    QString filler;
    QElapsedTimer sinceLastStart;

    Machine() {
        filler = copy("filler");
        for (int i = 0; i < kMostRows; ++i)
            absent << folder.filePath(QStringLiteral("absent-%1").arg(i));
    }
    QString copy(const QString& name) const {
        const QString path = folder.filePath(name);
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        return path;
    }
    void watch(int rows) {
        while (running.size() < rows) {
            running << copy(QStringLiteral("watched-%1").arg(running.size()));
            programs.start(running.back());
            sinceLastStart.start();
        }
    }
    // Other programs come and go meanwhile: topped up until the walk sees enough. Then they are
    // left to run for a while, as a user's programs have: the walk reads a process that started
    // moments ago at every walk, in case it runs another program.
    int topUpTo(int processes) {
        for (int round = 0; round < 10; ++round) {
            const int left = processes - static_cast<int>(systemOs().walkProcesses().size());
            if (left <= 0)
                break;
            for (int i = 0; i < left; ++i)
                programs.start(filler);
            sinceLastStart.start();
        }
        if (sinceLastStart.isValid() && sinceLastStart.elapsed() < kSettledMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kSettledMs - sinceLastStart.elapsed()));
        return static_cast<int>(systemOs().walkProcesses().size());
    }
};

Machine& machine() {
    static Machine instance;
    return instance;
}

void writeBigLog(const QString& path) {
    QFile log(path);
    log.open(QIODevice::WriteOnly);
    log.write(tarvonel::text::toGbk(QStringLiteral("---tarvonel日志文档---\r\n\r\n")));
    const QByteArray line = tarvonel::text::toGbk(QStringLiteral("2026年12月22日 9:05:07 刷新进程...\r\n"));
    QByteArray block;
    while (block.size() < 1024 * 1024)
        block += line;
    while (log.size() < kBigLog)
        log.write(block);
}

double cpuMilliseconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Ticks every 10 ms while a pass runs and keeps the longest gap between two ticks.
class StallMeter {
public:
    StallMeter() {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceLast_.restart());
        });
    }
    void start() {
        sinceLast_.start();
        ticker_.start(10);
    }
    void stop() {
        longest_ = std::max(longest_, sinceLast_.elapsed());
        ticker_.stop();
    }
    qint64 longestMs() const { return longest_; }

private:
    QTimer ticker_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

// One pass to its end, its walks answered from the event loop; the timer it switches on is stopped.
void runPass(tarvonel::MonitorPage& page) {
    page.AppRunTimerTimer();
    while (page.passRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.AppRunTimer->stop();
    // What the pass left for the event loop (the repaint, the log page's layout) is part of its cost.
    QCoreApplication::processEvents();
}

void monitorPass(benchmark::State& state, int rows, int processes, bool rowsRun, bool bigLog) {
    Machine& m = machine();
    m.watch(rowsRun ? rows : 0);
    const int shownProcesses = m.topUpTo(processes);
    QTemporaryDir programFolder;
    if (bigLog)
        writeBigLog(programFolder.filePath("logo.txt"));
    tarvonel::TProcessForm form(systemOs(), programFolder.path());
    form.show();
    tarvonel::MonitorPage* page = form.ControlTabSheet;
    for (int i = 0; i < rows; ++i) {
        const QString& path = rowsRun ? m.running[i] : m.absent[i];
        form.monitorList().append({path, path, rowsRun ? "0" : "1", {}});
    }
    // The first event loop lays out the window and the log page, once: start-up's cost, not a pass's.
    QCoreApplication::processEvents();
    runPass(*page);

    StallMeter stalls;
    const double programBefore = cpuMilliseconds(RUSAGE_SELF);
    const double windowBefore = cpuMilliseconds(RUSAGE_THREAD);
    stalls.start();
    for (auto _ : state)
        runPass(*page);
    stalls.stop();
    const double passes = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = (cpuMilliseconds(RUSAGE_SELF) - programBefore) / passes;
    state.counters["window_cpu_ms"] = (cpuMilliseconds(RUSAGE_THREAD) - windowBefore) / passes;
    state.counters["stall_ms"] = static_cast<double>(stalls.longestMs());
    state.counters["processes"] = shownProcesses;
    state.counters["rows"] = rows;
    form.close();
}

void registerPass(const char* kind, int rows, int processes, bool rowsRun, bool bigLog) {
    benchmark::RegisterBenchmark(
        QStringLiteral("%1/rows:%2/processes:%3").arg(QLatin1String(kind)).arg(rows).arg(processes).toStdString().c_str(),
        [=](benchmark::State& state) { monitorPass(state, rows, processes, rowsRun, bigLog); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Registered in order of the process count: the machine only grows.
void registerGrid() {
    for (int processes : {250, 1000, 5000}) {
        for (int rows : {10, 50, 200})
            registerPass("BM_MonitorPassRunning", rows, processes, true, false);
        // Absent rows (mode close): nothing to rebuild, a walk to test them.
        registerPass("BM_MonitorPassAbsent", 50, processes, false, false);
    }
    // The log page holding a large log: the pass's cost must not grow with it.
    registerPass("BM_MonitorPassRunningBigLog", 50, 5000, true, true);
}

// The parts, to tell what the pass spends its time on.
void BM_MonitorOneWalk(benchmark::State& state) {
    const int processes = static_cast<int>(systemOs().walkProcesses().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(systemOs().walkProcesses());
    state.counters["processes"] = processes;
}

void BM_MonitorOneRebuild(benchmark::State& state) {
    QTemporaryDir programFolder;
    tarvonel::TProcessForm form(systemOs(), programFolder.path());
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.ProcTabSheet->RefreshButtonClick();
        form.ProcTabSheet->ProcListViewClick();
        QCoreApplication::processEvents();
    }
    state.counters["processes"] = form.processList().count();
    form.close();
}

} // namespace

int main(int argc, char** argv) {
    registerGrid();
    benchmark::RegisterBenchmark("BM_MonitorOneWalk", BM_MonitorOneWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_MonitorOneRebuild", BM_MonitorOneRebuild)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return runWindowBenchmarks(argc, argv);
}
