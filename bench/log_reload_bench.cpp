// Reloading the log page after one more line, on a 50 MB log: reading only the new bytes against
// reading the whole file each time.
#include "eventlog/EventLog.h"
#include "eventlog/LogLine.h"
#include "eventlog/LogReader.h"
#include "text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace tarvonel;

constexpr qsizetype logBytes = 50 * 1024 * 1024;

// What months of use leave behind: refreshes mostly, with monitor, update and process lines naming Chinese paths.
QByteArray realisticLog() {
    const QString messages[] = {
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 刷新进程..."),
        QStringLiteral(" 运行程序〖/opt/监控/数据采集服务〗。"),
        QStringLiteral(" 关闭程序〖/usr/bin/记事本〗。"),
        QStringLiteral(" 拷贝文件〖/mnt/共享/发布/客户端.bin〗到〖/home/用户/程序/客户端.bin〗成功！"),
        QStringLiteral(" 杀掉进程页进程〖浏览器〗。"),
        QStringLiteral(" 用户取消文件拷贝..."),
    };
    QDateTime when(QDate(2026, 1, 5), QTime(8, 0, 0), Qt::UTC); // UTC: local-time steps would slow the setup
    QString text = EventLog::header + QStringLiteral("\r\n\r\n");
    QByteArray bytes;
    bytes.reserve(logBytes + 4096);
    for (int i = 0; bytes.size() < logBytes; ++i) {
        text += formatLogLine(when, messages[i % std::size(messages)]) + QStringLiteral("\r\n");
        when = when.addSecs(17);
        if (text.size() > 64 * 1024) {
            bytes += text::toGbk(text);
            text.clear();
        }
    }
    return bytes + text::toGbk(text);
}

struct Setup {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logo.txt"));
    std::unique_ptr<EventLog> log;
    std::unique_ptr<LogReader> reader; // stays in step with the file across runs, as the page's reader does
};

Setup* setup = nullptr;

void appendAndReload(benchmark::State& state, bool incremental) {
    for (auto _ : state) {
        setup->log->append(QStringLiteral(" 刷新进程..."));
        if (!incremental)
            setup->reader->reset();
        auto update = setup->reader->reload();
        if (!update || update->wholeFile == incremental) {
            state.SkipWithError("the reload did not read as expected");
            break;
        }
        benchmark::DoNotOptimize(update->text.data());
    }
    state.counters["log_MiB"] = double(QFile(setup->path).size()) / (1024 * 1024);
}

void BM_ReloadFull(benchmark::State& state) {
    appendAndReload(state, false);
}
void BM_ReloadIncremental(benchmark::State& state) {
    appendAndReload(state, true);
}

// Full first: the incremental runs add many lines, which would make the full read slower than 50 MB.
BENCHMARK(BM_ReloadFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReloadIncremental)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);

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
        const QByteArray bytes = realisticLog();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "log_reload_bench: cannot write %s\n", qPrintable(state.path));
            return 1;
        }
    }
    state.log = std::make_unique<EventLog>(platform::systemOs(), state.path);
    state.log->reopen();
    state.reader = std::make_unique<LogReader>(platform::systemOs(), state.path);
    state.reader->reload();
    setup = &state;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
