// The update pass as its timer runs it, in the steady state of 200 rows none of which needs a
// copy; one copy of a 200 MB file over an existing one, against cp in the same run; a small copy
// into a folder of many files; and the longest wait of the window's event loop while a pass copies
// a 400 MB file.
#include <benchmark/benchmark.h>

#include "WindowBenchMain.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
#include "updater/ProgramPage.h"
#include "updater/UpdatePass.h"

extern char** environ;

namespace {

using namespace tarvonel;

constexpr int rows = 200;
constexpr qint64 copySize = 200LL * 1024 * 1024;
constexpr qint64 stallCopySize = 400LL * 1024 * 1024;

void setModified(const QString& path, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// 200 rows of files whose sources are as old as their destinations: no row needs a copy.
void fillSteadyRows(UpdateList& list, const QString& folder) {
    QDir(folder).mkpath("sources");
    QDir(folder).mkpath("destinations");
    for (int i = 0; i < rows; ++i) {
        const QString source = QString("%1/sources/程序%2.exe").arg(folder).arg(i);
        const QString destination = QString("%1/destinations/程序%2.exe").arg(folder).arg(i);
        for (const QString& path : {source, destination}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("x");
            file.close();
            setModified(path, 1710000000);
        }
        list.append({source, destination, source, {}});
    }
}

void BM_UpdatePassOnThePage(benchmark::State& state) {
    QTemporaryDir folder;
    TProcessForm form(platform::systemOs(), folder.path());
    fillSteadyRows(form.updateList(), folder.path());
    for (auto _ : state)
        form.ProgramTabSheet->AppTimerTimer();
    state.counters["rows"] = form.updateList().count();
    form.close();
}
BENCHMARK(BM_UpdatePassOnThePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

class QuietHost final : public UpdatePassHost {
public:
    bool remindBeforeOverwrite() const override { return false; }
    bool runAfterCopy() const override { return false; }
    bool ask(const QString&, const QString&) override { return false; }
    void showError(const QString&, const QString&) override {}
    int executeFile(const QString&) override { return 42; }
    void log(const QString&) override {}
    bool windowClosing() const override { return false; }
};

// The pass alone: the file tests and dates of the 200 rows, without the log page's reload.
void BM_UpdatePassLogic(benchmark::State& state) {
    QTemporaryDir folder;
    UpdateList list;
    fillSteadyRows(list, folder.path());
    QuietHost host;
    for (auto _ : state)
        benchmark::DoNotOptimize(runUpdatePass(platform::systemOs(), list, host));
    state.counters["rows"] = list.count();
}
BENCHMARK(BM_UpdatePassLogic)->Unit(benchmark::kMicrosecond)->UseRealTime();

void writeLargeFile(const QString& path, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, '\0');
    for (qint64 written = 0; written < size; written += block.size()) {
        for (int i = 0; i < block.size(); i += 4096)
            block[i] = char(written / block.size() + i); // not sparse, not all one byte
        file.write(block);
    }
}

struct CopyFiles {
    QTemporaryDir folder;
    QString source = folder.filePath("source.bin");
    QString target = folder.filePath("target.bin");

    CopyFiles() {
        writeLargeFile(source, copySize);
        QFile::copy(source, target);
    }
};

CopyFiles& copyFiles() {
    static CopyFiles files;
    return files;
}

void BM_CopyFileReplacing(benchmark::State& state) {
    CopyFiles& files = copyFiles();
    for (auto _ : state)
        platform::systemOs().copyFileReplacing(files.source, files.target);
    state.SetBytesProcessed(state.iterations() * copySize);
}
BENCHMARK(BM_CopyFileReplacing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A small copy into a folder that holds many other files: before each write the copy looks for
// what an interrupted earlier copy of the same target may have left, which lists the folder.
void BM_SmallCopyAmongOtherFiles(benchmark::State& state) {
    QTemporaryDir folder;
    for (int i = 0; i < state.range(0); ++i) {
        QFile other(folder.filePath(QString("other%1.dll").arg(i)));
        other.open(QIODevice::WriteOnly);
    }
    const QString source = folder.filePath("source.exe");
    QFile file(source);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(4096, 's'));
    file.close();
    const QString target = folder.filePath("target.exe");
    for (auto _ : state)
        platform::systemOs().copyFileReplacing(source, target);
}
BENCHMARK(BM_SmallCopyAmongOtherFiles)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CpPreserveTimestamps(benchmark::State& state) {
    CopyFiles& files = copyFiles();
    const std::string source = QFile::encodeName(files.source).toStdString();
    const std::string target = QFile::encodeName(files.target).toStdString();
    for (auto _ : state)
        if (!run({"cp", "--preserve=timestamps", source, target}))
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(state.iterations() * copySize);
}
BENCHMARK(BM_CpPreserveTimestamps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// cp does not wait for the disk; with the file's own sync after it, it does the durable work ours does.
void BM_CpThenSync(benchmark::State& state) {
    CopyFiles& files = copyFiles();
    const std::string source = QFile::encodeName(files.source).toStdString();
    const std::string target = QFile::encodeName(files.target).toStdString();
    for (auto _ : state)
        if (!run({"cp", "--preserve=timestamps", source, target}) || !run({"sync", target}))
            state.SkipWithError("cp or sync failed");
    state.SetBytesProcessed(state.iterations() * copySize);
}
BENCHMARK(BM_CpThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The largest gap between the ticks of a 10 ms timer, from the tick that starts an update pass
// copying 400 MB over an older file to the pass's end, on the shown window: the time the window
// could not paint or answer. The pass's whole time is a counter.
void BM_EventLoopStallDuringCopy(benchmark::State& state) {
    QTemporaryDir folder;
    const QString source = folder.filePath("large.bin"), target = folder.filePath("target.bin");
    writeLargeFile(source, stallCopySize);
    writeLargeFile(target, 1 << 20);
    TProcessForm form(platform::systemOs(), folder.path());
    form.show();
    form.updateList().append({source, target, source, {}});
    ProgramPage* page = form.ProgramTabSheet;
    time_t when = 1710000000;
    double passSeconds = 0;
    for (auto _ : state) {
        setModified(target, when);
        setModified(source, when + 2); // newer: the pass copies it
        when += 10;
        QElapsedTimer clock;
        qint64 lastTick = 0, longest = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        QEventLoop loop;
        QObject::connect(page, &ProgramPage::updatePassEnded, &loop, &QEventLoop::quit);
        clock.start();
        ticks.start();
        page->AppTimerTimer();
        if (page->updatePassRunning())
            loop.exec();
        const qint64 end = clock.nsecsElapsed();
        longest = std::max(longest, end - lastTick);
        state.SetIterationTime(double(longest) / 1e9);
        passSeconds += double(end) / 1e9;
    }
    state.counters["pass_ms"] = passSeconds * 1000 / double(state.iterations());
    state.counters["copied_MB"] = double(stallCopySize >> 20);
    form.close();
}
BENCHMARK(BM_EventLoopStallDuringCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
