#include "monitor/MonitorPass.h"

#include "monitor/ProgramName.h"
#include "processes/ProcessId.h"

namespace tarvonel::monitor {

namespace {

QString closedLine(const QString& path) { return QStringLiteral(" 关闭程序〖") + path + QStringLiteral("〗。"); }
QString closeFailedLine(const QString& path) {
    return QStringLiteral(" 关闭程序〖") + path + QStringLiteral("〗失败！");
}
QString startedLine(const QString& path) { return QStringLiteral(" 运行程序〖") + path + QStringLiteral("〗。"); }
QString startFailedLine(const QString& path) {
    return QStringLiteral(" 运行程序〖") + path + QStringLiteral("〗失败。");
}

// Each refused attempt is logged and the next row up is tried; the first accepted one ends it.
void endOneProcess(const QString& path, QStringView name, PassHost& host) {
    const std::vector<ListRow> processRows = host.processListRows();
    for (int row : rowsToEnd(name, processRows)) {
        const ListRow& process = processRows[static_cast<size_t>(row)];
        const std::optional<std::uint32_t> processId = parseProcessId(process.id);
        if (!processId)
            return; // a row that is no process: the step ends, without a line
        if (host.endProcess(*processId, process.path, process.startTime) == platform::EndProcessResult::Ending) {
            host.log(closedLine(path));
            return;
        }
        host.log(closeFailedLine(path));
    }
}

void startProgram(const QString& path, PassHost& host) {
    bool started = false;
    try {
        if (host.start(path) > 32) {
            host.log(startedLine(path));
            started = true;
        }
    } catch (...) {
        // Counts as a failed start; the failure line below is not guarded.
    }
    if (!started)
        host.log(startFailedLine(path));
}

} // namespace

RowPlan planRow(bool running, const QString& mode) {
    if (running)
        return {true, mode == QLatin1String(monitorModeClose) ? RowStep::EndOne : RowStep::Nothing};
    return {false, mode == QLatin1String(monitorModeOpen) ? RowStep::Start : RowStep::Nothing};
}

std::vector<int> rowsToEnd(QStringView name, const std::vector<ListRow>& processRows) {
    std::vector<int> rows;
    for (int row = static_cast<int>(processRows.size()) - 1; row >= 0; --row)
        if (sameProgramName(processRows[static_cast<size_t>(row)].name, name))
            rows.push_back(row);
    return rows;
}

void runMonitorPass(const RowList<MonitorEntry>& rows, PassHost& host) {
    const int count = rows.count();
    for (int i = 0; i < count; ++i) {
        // Copied: the row may not outlive what the steps below run.
        const MonitorEntry entry = rows.at(i);
        const QString name = programNameOf(entry.path);
        const RowPlan plan = planRow(anyProcessNamed(name, host.walkProcesses()), entry.mode);
        if (plan.step == RowStep::EndOne) {
            try {
                endOneProcess(entry.path, name, host);
            } catch (...) {
                // The ending step is guarded: its error ends it without a line.
            }
        }
        if (plan.rebuildProcessList)
            host.rebuildProcessList();
        if (plan.step == RowStep::Start)
            startProgram(entry.path, host);
    }
}

} // namespace tarvonel::monitor
