// Start-up with a 500 MB logo.txt against start-up with an empty one: the real program (copied
// into a folder of its own, started until its start line is in the log, its resident memory read
// then) and the real window in this process (created and shown until it is exposed). The large
// log is made in a temporary folder for the run and removed after it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "RealisticLog.h"
#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "eventlog/LogPage.h"
#include "platform/Os.h"

namespace {

constexpr qsizetype largeLogBytes = 500LL * 1024 * 1024;

struct ProgramFolder {
    QTemporaryDir dir;
    QTemporaryDir runtime; // the session's private folder, where the single-instance lock lives
    QString executable = dir.filePath(QStringLiteral("tarvonel"));
    QString log = dir.filePath(QStringLiteral("logo.txt"));
};

std::unique_ptr<ProgramFolder> emptyLog, largeLog;

bool prepare(ProgramFolder& folder, qsizetype logSize) {
    if (!folder.dir.isValid() || !QFile::copy(QStringLiteral(TARVONEL_BINARY), folder.executable))
        return false;
    QFile::setPermissions(folder.executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (logSize == 0) {
        QFile file(folder.log);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    return writeLargeLog(folder.log, logSize);
}

// True once a line ending in the start message follows `from` in the log; reads only the end.
bool startLineAfter(const QString& log, qint64 from) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= from)
        return false;
    file.seek(std::max(from, file.size() - 256));
    return file.readAll().contains(tarvonel::text::toGbk(tarvonel::EventLog::startMessage + "\r\n"));
}

double residentMiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

void programStart(benchmark::State& state, ProgramFolder& folder) {
    double resident = 0;
    for (auto _ : state) {
        const qint64 before = QFile(folder.log).size();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", folder.runtime.path());
        environment.insert("XDG_CONFIG_HOME", folder.dir.filePath("config"));
        program.setProcessEnvironment(environment);
        program.setProgram(folder.executable);
        QElapsedTimer clock;
        clock.start();
        program.start();
        bool started = program.waitForStarted(10000);
        while (started && !startLineAfter(folder.log, before)) {
            if (clock.elapsed() > 120000 || program.state() != QProcess::Running)
                started = false;
            else
                QThread::usleep(500);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!started) {
            state.SkipWithError("the program did not write its start line");
            program.kill();
            program.waitForFinished(10000);
            break;
        }
        QThread::msleep(500); // settled in the tray
        resident += residentMiB(program.processId());
        program.terminate();
        program.waitForFinished(30000);
    }
    state.counters["resident_MiB"] = benchmark::Counter(resident, benchmark::Counter::kAvgIterations);
    state.counters["log_MiB"] = double(QFile(folder.log).size()) / (1024 * 1024);
}

void windowStart(benchmark::State& state, ProgramFolder& folder) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto form = std::make_unique<tarvonel::TProcessForm>(tarvonel::platform::systemOs(), folder.dir.path());
        form->show();
        while (!form->windowHandle() || !form->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        form->close();
        form.reset();
    }
}

// The user opens the log page on the large log: its shown part goes on in pieces while the
// window answers. Time to the last piece, the longest single step, and what the page then holds.
void logPageFill(benchmark::State& state, ProgramFolder& folder) {
    double longestStep = 0, growth = 0;
    for (auto _ : state) {
        auto form = std::make_unique<tarvonel::TProcessForm>(tarvonel::platform::systemOs(), folder.dir.path());
        form->show();
        while (!form->windowHandle() || !form->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double before = residentMiB(QCoreApplication::applicationPid());
        QElapsedTimer clock;
        clock.start();
        form->PageControl->setCurrentWidget(form->LogTabSheet);
        double longest = clock.nsecsElapsed() / 1e6;
        while (form->LogTabSheet->hasOlderLinesWaiting()) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, step.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longestStep = std::max(longestStep, longest);
        growth += residentMiB(QCoreApplication::applicationPid()) - before;
        form->close();
        form.reset();
    }
    state.counters["longest_step_ms"] = longestStep;
    state.counters["resident_growth_MiB"] = benchmark::Counter(growth, benchmark::Counter::kAvgIterations);
}

void BM_ProgramStartEmptyLog(benchmark::State& state) {
    programStart(state, *emptyLog);
}
void BM_ProgramStartLargeLog(benchmark::State& state) {
    programStart(state, *largeLog);
}
void BM_WindowStartEmptyLog(benchmark::State& state) {
    windowStart(state, *emptyLog);
}
void BM_WindowStartLargeLog(benchmark::State& state) {
    windowStart(state, *largeLog);
}
void BM_LogPageFillLargeLog(benchmark::State& state) {
    logPageFill(state, *largeLog);
}

BENCHMARK(BM_ProgramStartEmptyLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ProgramStartLargeLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WindowStartEmptyLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_WindowStartLargeLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LogPageFillLargeLog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    tarvonel::TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    emptyLog = std::make_unique<ProgramFolder>();
    largeLog = std::make_unique<ProgramFolder>();
    if (!prepare(*emptyLog, 0) || !prepare(*largeLog, largeLogBytes)) {
        std::fprintf(stderr, "log_start_bench: cannot prepare the program folders\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    largeLog.reset(); // the 500 MB log goes with its folder
    emptyLog.reset();
    return 0;
}
