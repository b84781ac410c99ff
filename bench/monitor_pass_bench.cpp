// One monitor pass on the real window (offscreen): 50 rows against 500 running processes, with
// nothing to start or end, once with a fresh log and once with the log page holding a 50 MB log.
// Rows whose programs are absent (mode close) cost a process walk each; rows whose programs run
// (mode open) cost a walk and a rebuild of the process list, with its log line and log reload.
#include <benchmark/benchmark.h>

#include "WindowBenchMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "monitor/MonitorList.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "processes/ProcessPage.h"
#include "text/Gbk.h"

extern char** environ;

namespace {

using tarvonel::platform::systemOs;

constexpr int kRows = 50;
constexpr int kProcesses = 500;
constexpr qsizetype kBigLog = 50 * 1024 * 1024;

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

struct Machine {
    QTemporaryDir folder;
    Programs programs;
    QStringList running; // the rows' programs, one process each
    QStringList absent;  // programs no process bears the name of
    int processes = 0;

    Machine() {
        const QString filler = copy("filler");
        for (int i = 0; i < kRows; ++i) {
            running << copy(QStringLiteral("watched-%1").arg(i));
            absent << folder.filePath(QStringLiteral("absent-%1").arg(i));
            programs.start(running.back());
        }
        // Other programs come and go meanwhile: topped up until the walk sees enough.
        for (int round = 0; round < 10; ++round) {
            const int left = kProcesses - static_cast<int>(systemOs().walkProcesses().size());
            for (int i = 0; i < left; ++i)
                programs.start(filler);
            if (left <= 0)
                break;
        }
        processes = static_cast<int>(systemOs().walkProcesses().size());
    }
    QString copy(const QString& name) const {
        const QString path = folder.filePath(name);
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        return path;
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

// One pass to its end, its walks answered from the event loop; the timer it switches on is stopped.
void runPass(tarvonel::MonitorPage& page) {
    page.AppRunTimerTimer();
    while (page.passRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page.AppRunTimer->stop();
}

// The first event loop lays out the log page's text, once: that is start-up's cost, not a pass's.
void warmUp(tarvonel::TProcessForm& form) {
    QCoreApplication::processEvents();
    runPass(*form.ControlTabSheet);
    QCoreApplication::processEvents();
}

void monitorPass(benchmark::State& state, bool rowsRun, bool bigLog) {
    Machine& m = machine();
    QTemporaryDir programFolder;
    if (bigLog)
        writeBigLog(programFolder.filePath("logo.txt"));
    tarvonel::TProcessForm form(systemOs(), programFolder.path());
    tarvonel::MonitorPage* page = form.ControlTabSheet;
    for (int i = 0; i < kRows; ++i) {
        const QString& path = rowsRun ? m.running[i] : m.absent[i];
        form.monitorList().append({path, path, rowsRun ? "0" : "1", {}});
    }
    warmUp(form);
    for (auto _ : state) {
        runPass(*page);
        // What the pass left for the event loop (the log page's layout) is part of its cost.
        QCoreApplication::processEvents();
    }
    state.counters["processes"] = m.processes;
    state.counters["rows"] = kRows;
    form.close();
}

void BM_MonitorPassAbsentRows(benchmark::State& state) { monitorPass(state, false, false); }
void BM_MonitorPassAbsentRowsBigLog(benchmark::State& state) { monitorPass(state, false, true); }
void BM_MonitorPassRunningRows(benchmark::State& state) { monitorPass(state, true, false); }
void BM_MonitorPassRunningRowsBigLog(benchmark::State& state) { monitorPass(state, true, true); }
BENCHMARK(BM_MonitorPassAbsentRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonitorPassAbsentRowsBigLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonitorPassRunningRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonitorPassRunningRowsBigLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts, to tell what the pass spends its time on.
void BM_MonitorOneWalk(benchmark::State& state) {
    const Machine& m = machine();
    for (auto _ : state)
        benchmark::DoNotOptimize(systemOs().walkProcesses());
    state.counters["processes"] = m.processes;
}
BENCHMARK(BM_MonitorOneWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonitorOneRebuild(benchmark::State& state, bool bigLog) {
    const Machine& m = machine();
    QTemporaryDir programFolder;
    if (bigLog)
        writeBigLog(programFolder.filePath("logo.txt"));
    tarvonel::TProcessForm form(systemOs(), programFolder.path());
    warmUp(form);
    for (auto _ : state) {
        form.ProcTabSheet->RefreshButtonClick();
        form.ProcTabSheet->ProcListViewClick();
        QCoreApplication::processEvents();
    }
    state.counters["processes"] = m.processes;
    form.close();
}
BENCHMARK_CAPTURE(BM_MonitorOneRebuild, freshLog, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MonitorOneRebuild, bigLog, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
