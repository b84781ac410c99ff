// The version of a 50 MB PE file whose resources lie at its end, and of a 50 MB file that is no PE
// file: the reader reads its headers, its directories and the resource, never the file whole.
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "versioninfo/TVerInfoRes.h"
#include "versioninfo/VersionFixtures.h"

using namespace tarvonel;
namespace fixtures = versionfixtures;

namespace {

constexpr qint64 fillerSize = 50LL * 1024 * 1024;

// Bytes this process has read through read calls so far, as the kernel counts them.
qint64 bytesReadSoFar() {
    // The file holds pairs of a name and a number, which the loop reads two at a time. If it
    // cannot be opened, the result is 0 on both calls and the counter shows 0.
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

struct LargeFiles {
    QTemporaryDir dir;
    QString pe = dir.filePath("large.exe");
    QString other = dir.filePath("large.bin");

    LargeFiles() {
        const QByteArray filler(1024 * 1024, '\x5A');
        QByteArray file = fixtures::bytes("strings.exe");
        const fixtures::PeLayout layout = fixtures::PeLayout::of(file);
        const qsizetype rawOffset = fixtures::u32(file, layout.resourceSectionHeader + 20);
        const qsizetype rawSize = fixtures::u32(file, layout.resourceSectionHeader + 16);
        const QByteArray resources = file.mid(rawOffset, rawSize);
        // Point the section at the place where its copied bytes land below: a 10,240-byte fixture
        // gives 10,240 + 52,428,800 = 52,439,040. The filler piece must divide fillerSize, as 1
        // MiB does in 50 writes; otherwise the last write overshoots and this offset points into
        // filler.
        fixtures::put32(file, layout.resourceSectionHeader + 20, std::uint32_t(file.size() + fillerSize));

        QFile out(pe);
        out.open(QIODevice::WriteOnly);
        out.write(file);
        for (qint64 written = 0; written < fillerSize; written += filler.size())
            out.write(filler);
        out.write(resources);
        out.close();

        QFile plain(other);
        plain.open(QIODevice::WriteOnly);
        // The literal is split because a hex escape takes every hex digit that follows, and the E
        // would join it.
        plain.write("\x7F"
                    "ELF");
        for (qint64 written = 0; written < fillerSize; written += filler.size())
            plain.write(filler);
    }
};

LargeFiles& largeFiles() {
    // Built on the first call and shared by both benchmarks, so the files are written once and
    // outside the timed loops.
    static LargeFiles files;
    return files;
}

void BM_VersionOfLargePe(benchmark::State& state) {
    const QString path = largeFiles().pe;
    // Runs before the byte count starts, so its reads stay out of the average, and a fixture whose
    // resources are not found is reported instead of timed.
    if (TVerInfoRes(path).GetPredefinedString(7).isEmpty())
        state.SkipWithError("the large PE file shows no product name");
    const qint64 before = bytesReadSoFar();
    for (auto _ : state) {
        TVerInfoRes info(path);
        benchmark::DoNotOptimize(info.GetPredefinedString(0));
        benchmark::DoNotOptimize(info.GetFileVersion());
    }
    state.counters["bytes_read"] = double(bytesReadSoFar() - before) / double(state.iterations());
    state.counters["file_mb"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_VersionOfLargePe)->Unit(benchmark::kMicrosecond);

void BM_VersionOfLargeNonPe(benchmark::State& state) {
    const QString path = largeFiles().other;
    const qint64 before = bytesReadSoFar();
    for (auto _ : state) {
        // The exception is the expected outcome, so its throw and catch are part of the measured
        // time.
        try {
            TVerInfoRes info(path);
            state.SkipWithError("a file that is no PE file shows a version");
        } catch (const ENoVerInfoError&) {
        }
    }
    state.counters["bytes_read"] = double(bytesReadSoFar() - before) / double(state.iterations());
    state.counters["file_mb"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_VersionOfLargeNonPe)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
