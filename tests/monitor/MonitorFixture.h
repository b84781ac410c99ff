#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>

#include "app/TProcessForm.h"
#include "lists/MonitorList.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "support/ProgramFolder.h"

// A bound for the system to get round to it on a loaded machine, not a measurement.
inline constexpr int kProcessLimitMs = 30000;

// The name with a tag of this run's own (digits only, so that the monitor's a-to-z folding leaves
// it alone): the monitor matches programs by name across the whole machine, and other runs of the
// tests may be going on at the same time.
inline QString runName(const QString& name) {
    static const QString tag = QStringLiteral("-%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    return name + tag;
}

// The window on a program folder of its own, with the programs a test runs: copies of the sleeper
// under chosen names. Whatever runs from the folder when the test ends is ended and waited for,
// the programs the monitor started included.
struct MonitorSetup {
    ProgramFolder folder;
    struct Child {
        std::uint32_t id; // kept: a finished QProcess forgets its ID
        std::unique_ptr<QProcess> process;
    };
    std::vector<Child> children;
    std::unique_ptr<tarvonel::TProcessForm> form;
    tarvonel::MonitorPage* page = nullptr;

    explicit MonitorSetup(tarvonel::platform::Os& os = tarvonel::platform::systemOs()) {
        form = std::make_unique<tarvonel::TProcessForm>(os, folder.dir.path());
        page = form->ControlTabSheet;
    }
    ~MonitorSetup() {
        form->close();
        for (auto& child : children) {
            child.process->kill();
            child.process->waitForFinished(kProcessLimitMs);
        }
        // The programs the pass started are not ours to wait for: they are reaped where they were started.
        for (std::uint32_t id : runningFromFolder()) {
            ::kill(static_cast<pid_t>(id), SIGKILL);
            waitUntilGone(id);
        }
    }
    // The window closed and made afresh on the folder with these settings, its pages made as `building` says.
    void reopen(tarvonel::TProcessForm::PageBuilding building, const QString& settings) {
        form->close();
        folder.writeSettings(settings);
        form = std::make_unique<tarvonel::TProcessForm>(
            tarvonel::platform::systemOs(), tarvonel::ProgramFolders::beside(folder.dir.path()), building);
        page = form->ControlTabSheet;
    }
    MonitorSetup(const MonitorSetup&) = delete;
    MonitorSetup& operator=(const MonitorSetup&) = delete;

    QString folderPath() const { return QFileInfo(folder.dir.path()).canonicalFilePath(); }
    QString sleeperNamed(const QString& name) const {
        const QString path = folderPath() + '/' + name;
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        return path;
    }
    // Starts a program and waits until it runs; returns its process ID, 0 when it did not start.
    std::uint32_t start(const QString& program, const QStringList& arguments = {}) {
        auto child = std::make_unique<QProcess>();
        child->setProgram(program);
        child->setArguments(arguments);
        child->start();
        if (!child->waitForStarted(kProcessLimitMs) || !child->waitForReadyRead(kProcessLimitMs))
            return 0;
        const auto id = static_cast<std::uint32_t>(child->processId());
        children.push_back({id, std::move(child)});
        return id;
    }
    QProcess* child(std::uint32_t id) const {
        for (const Child& started : children)
            if (started.id == id)
                return started.process.get();
        return nullptr;
    }
    // Waits until a program the test started has ended; true when it has.
    bool waitForEnd(std::uint32_t id) const {
        QProcess* started = child(id);
        return started && (started->state() == QProcess::NotRunning || started->waitForFinished(kProcessLimitMs));
    }
    bool isRunning(std::uint32_t id) const {
        QProcess* started = child(id);
        return started && started->state() == QProcess::Running;
    }

    // Processes running a program of the folder, as the walk lists them.
    std::vector<std::uint32_t> runningFromFolder(const QString& path = {}) const {
        std::vector<std::uint32_t> ids;
        const QString prefix = folderPath() + '/';
        for (const tarvonel::platform::ProcessEntry& entry : tarvonel::platform::systemOs().walkProcesses())
            if (path.isEmpty() ? entry.exeFile.startsWith(prefix) : entry.exeFile == path)
                ids.push_back(entry.processId);
        return ids;
    }
    // Waits for one process of `path` to be running; 0 when none came.
    std::uint32_t waitForProcessOf(const QString& path) const {
        QDeadlineTimer deadline(kProcessLimitMs);
        while (!deadline.hasExpired()) {
            const std::vector<std::uint32_t> ids = runningFromFolder(path);
            if (!ids.empty())
                return ids.front();
            QThread::msleep(10);
        }
        return 0;
    }
    static bool waitUntilGone(std::uint32_t id) {
        const QString entry = QStringLiteral("/proc/%1").arg(id);
        QDeadlineTimer deadline(kProcessLimitMs);
        while (QFileInfo::exists(entry) && !deadline.hasExpired())
            QThread::msleep(10);
        return !QFileInfo::exists(entry);
    }

    void addRow(const QString& path, const QString& mode, const QString& label = {}) {
        tarvonel::MonitorEntry entry{path, label.isEmpty() ? path : label, mode, {}};
        entry.icon = form->GetIco(path);
        form->monitorList().append(std::move(entry));
    }
    // One pass, as the timer's tick runs it, to its end; the timer it switches on again is left off
    // for the test.
    void pass() {
        runPassToItsEnd();
        page->AppRunTimer->stop();
    }
    // The tick, then the event loop until the pass is over; false when it never ended.
    bool runPassToItsEnd() {
        page->AppRunTimerTimer();
        return QTest::qWaitFor([this] { return !page->passRunning(); }, kProcessLimitMs);
    }

    QStringList lines() const { return folder.logLines(); }
    // The log's lines after the first `skip`, without their date and time.
    QStringList messagesAfter(int skip) const {
        QStringList messages;
        const QStringList all = lines();
        for (int i = skip; i < all.size(); ++i) {
            const QString& line = all[i];
            const qsizetype blank = line.indexOf(QLatin1Char(' '), line.indexOf(QLatin1Char(' ')) + 1);
            messages << (blank < 0 ? line : line.mid(blank));
        }
        return messages;
    }
};
