// Does one thing to files through the program's own services and prints how it went, so that a
// test can have it done by another user (started through setpriv):
//   file_actor copy SOURCE TARGET | write TARGET TEXT | write-private TARGET TEXT | read PATH |
//              append PATH TEXT | save-settings PATH | update SOURCE DESTINATION | listed PID |
//              is-folder PATH | folders | path-walk | lock NAME |
//              write-race TARGET SECONDS | exchange-race ONE OTHER SECONDS
// Prints "ok" (and what was read, listed or counted), "missing", or "error N" with the system's
// error number; `update` prints each log line of one update pass instead.
//   is-folder: "ok yes" or "ok no"; folders: "ok CONFIG STATE"; path-walk: "ok openat2" or
//   "ok walk", how paths are opened here; lock: "ok FIRST SECOND", whether the lock was had by a
//   first and a second taker ("held" or "none"); write-race: writes and copies to TARGET for that
//   long, "ok WRITTEN REFUSED"; exchange-race: swaps two names for that long, "ok SWAPS".
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>

#include "app/SettingsStore.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
#include "platform/linux/FolderEntry.h"
#include "updater/UpdatePass.h"

using namespace tarvonel;

namespace {

void say(const QByteArray& line) {
    std::printf("%s\n", line.constData());
}

// The pass as the window runs it without the reminder: lines are printed, nothing is asked.
class PrintingHost : public UpdatePassHost {
public:
    bool remindBeforeOverwrite() const override { return false; }
    bool runAfterCopy() const override { return false; }
    bool ask(const QString&, const QString&) override { return false; }
    void showError(const QString& text, const QString&) override { say("box " + text.toUtf8()); }
    int executeFile(const QString&) override { return 0; }
    void log(const QString& message) override { say("log" + message.toUtf8()); }
    bool windowClosing() const override { return false; }
};

using Clock = std::chrono::steady_clock;

// The user's side of a race: the report written, then copied, over and over through its link.
int writeRace(platform::Os& os, const QString& target, int seconds) {
    const QString source = target + QStringLiteral(".source");
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    long written = 0;
    long refused = 0;
    for (long round = 0; Clock::now() < end; ++round) {
        try {
            if (round % 2 == 0)
                os.writeFileAtomically(target, "report " + QByteArray::number(round) + "\n");
            else
                os.copyFileReplacing(source, target);
            ++written;
        } catch (const OsError& error) {
            if (error.code() != EACCES) {
                say("error " + QByteArray::number(error.code()));
                return 0;
            }
            ++refused;
        }
    }
    say("ok " + QByteArray::number(qlonglong(written)) + " " + QByteArray::number(qlonglong(refused)));
    return 0;
}

// The other user's side: two names swapped in one step, as fast as the kernel allows.
int exchangeRace(const char* one, const char* other, int seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    long swaps = 0;
    while (Clock::now() < end) {
        if (::renameat2(AT_FDCWD, one, AT_FDCWD, other, RENAME_EXCHANGE) != 0) {
            say("error " + QByteArray::number(errno));
            return 0;
        }
        ++swaps;
    }
    say("ok " + QByteArray::number(qlonglong(swaps)));
    return 0;
}

int act(int argc, char** argv) {
    platform::Os& os = platform::systemOs();
    const QByteArray command = argc > 1 ? argv[1] : "";
    auto argument = [&](int index) { return index < argc ? QFile::decodeName(argv[index]) : QString(); };
    if (command == "copy") {
        os.copyFileReplacing(argument(2), argument(3));
    } else if (command == "write" || command == "write-private") {
        os.writeFileAtomically(argument(2), argument(3).toUtf8(),
                               command == "write" ? platform::FileAccess::AsUmask : platform::FileAccess::OwnerOnly);
    } else if (command == "read") {
        const std::optional<QByteArray> bytes = os.readWholeFile(argument(2));
        say(bytes ? "ok " + *bytes : QByteArray("missing"));
        return 0;
    } else if (command == "append") {
        os.openForAppend(argument(2))->append(argument(3).toUtf8());
    } else if (command == "save-settings") {
        saveSettingsFile(os, argument(2), StoredSettings{});
    } else if (command == "update") {
        UpdateList list;
        list.append(UpdateEntry{argument(2), argument(3), argument(2), {}});
        PrintingHost host;
        runUpdatePass(os, list, host);
        return 0;
    } else if (command == "listed") {
        const std::uint32_t processId = argument(2).toUInt();
        for (const platform::ProcessEntry& entry : os.walkProcesses())
            if (entry.processId == processId)
                say("ok " + QFile::encodeName(entry.exeFile));
        return 0;
    } else if (command == "is-folder") {
        say(os.folderExists(argument(2)) ? "ok yes" : "ok no");
        return 0;
    } else if (command == "folders") {
        const platform::Os::UserFolders folders = os.userFolders();
        say("ok " + QFile::encodeName(folders.config) + " " + QFile::encodeName(folders.state));
        return 0;
    } else if (command == "path-walk") {
        (void)os.folderExists(QStringLiteral("/tmp"));
        say(platform::linux_detail::pathsOpenInOneCall() ? "ok openat2" : "ok walk");
        return 0;
    } else if (command == "lock") {
        const std::unique_ptr<platform::InstanceLock> first = os.acquireInstanceLock(argument(2));
        const std::unique_ptr<platform::InstanceLock> second = os.acquireInstanceLock(argument(2));
        say(QByteArray("ok ") + (first ? "held" : "none") + " " + (second ? "held" : "none"));
        return 0;
    } else if (command == "write-race") {
        return writeRace(os, argument(2), argument(3).toInt());
    } else if (command == "exchange-race") {
        return exchangeRace(argv[2], argv[3], argument(4).toInt());
    } else {
        std::fprintf(stderr, "file_actor: unknown command\n");
        return 2;
    }
    say("ok");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return act(argc, argv);
    } catch (const OsError& error) {
        say("error " + QByteArray::number(error.code()));
    } catch (const std::exception& error) {
        say(QByteArray("error ") + error.what());
    }
    return 0;
}
