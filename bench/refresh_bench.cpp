// The whole refresh of the process page as a user's F5 runs it: the process walk, the rows,
// the log line and the reload of the log page, on the real window (offscreen).
#include <benchmark/benchmark.h>

#include "WindowBenchMain.h"

#include <QTemporaryDir>

#include "app/TApplication.h"
#include "app/TProcessForm.h"
#include "platform/Os.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"

namespace {

void BM_RefreshButtonClick(benchmark::State& state) {
    QTemporaryDir folder;
    tarvonel::TProcessForm form(tarvonel::platform::systemOs(), folder.path());
    for (auto _ : state)
        form.ProcTabSheet->RefreshButtonClick();
    state.counters["processes"] = form.processList().count();
    form.close();
}
BENCHMARK(BM_RefreshButtonClick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
