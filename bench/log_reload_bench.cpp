// Reloading the log page after one more line, on a 50 MB log: what it costs now (only the new
// bytes, trusted as the program's own line) against reading the whole file, as every reload once
// did, and against reading the page's shown part afresh.
#include "eventlog/EventLog.h"
#include "eventlog/LogReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <memory>

#include "RealisticLog.h"

namespace {

using namespace tarvonel;

constexpr qsizetype logBytes = 50 * 1024 * 1024;

struct Setup {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logo.txt"));
    std::unique_ptr<EventLog> log;
    std::unique_ptr<LogReader> reader; // stays in step with the file across runs, as the page's reader does
};

Setup* setup = nullptr;

enum class Reload { WholeFile, ShownPart, Incremental, AfterAnotherProgram };

void appendAndReload(benchmark::State& state, Reload kind) {
    LogReader wholeFileReader(platform::systemOs(), setup->path, std::numeric_limits<std::int64_t>::max());
    LogReader& reader = kind == Reload::WholeFile ? wholeFileReader : *setup->reader;
    for (auto _ : state) {
        if (kind == Reload::AfterAnotherProgram) {
            QFile other(setup->path);
            if (!other.open(QIODevice::Append) || other.write("别的程序写的一行\r\n") < 0) {
                state.SkipWithError("cannot append as another program");
                break;
            }
        } else {
            setup->log->append(QStringLiteral(" 刷新进程..."));
        }
        setup->log->close();
        if (kind == Reload::WholeFile || kind == Reload::ShownPart)
            reader.reset();
        auto update = reader.reload(setup->log->takeOwnAppends());
        const bool wantWhole = kind == Reload::WholeFile || kind == Reload::ShownPart;
        if (!update || update->wholeFile != wantWhole) {
            state.SkipWithError("the reload did not read as expected");
            break;
        }
        benchmark::DoNotOptimize(update->text.data());
    }
    state.counters["log_MiB"] = double(QFile(setup->path).size()) / (1024 * 1024);
    state.counters["shown_MiB"] = double(LogReader::defaultShownBytes) / (1024 * 1024);
}

void BM_ReloadWholeFile(benchmark::State& state) {
    appendAndReload(state, Reload::WholeFile);
}
void BM_ReloadShownPart(benchmark::State& state) {
    appendAndReload(state, Reload::ShownPart);
}
void BM_ReloadIncremental(benchmark::State& state) {
    appendAndReload(state, Reload::Incremental);
}
void BM_ReloadAfterAnotherProgramsLine(benchmark::State& state) {
    appendAndReload(state, Reload::AfterAnotherProgram);
}

// Whole reads first: the incremental runs add many lines, which would make them read more than 50 MB.
BENCHMARK(BM_ReloadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReloadShownPart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReloadIncremental)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);
BENCHMARK(BM_ReloadAfterAnotherProgramsLine)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Setup state;
    if (!state.dir.isValid()) {
        std::fprintf(stderr, "log_reload_bench: no temporary folder\n");
        return 1;
    }
    {
        QFile file(state.path);
        const QByteArray bytes = realisticLogBytes(logBytes);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "log_reload_bench: cannot write %s\n", qPrintable(state.path));
            return 1;
        }
    }
    state.log = std::make_unique<EventLog>(platform::systemOs(), state.path);
    state.reader = std::make_unique<LogReader>(platform::systemOs(), state.path);
    state.reader->reload();
    setup = &state;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
