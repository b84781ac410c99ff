// Does one thing to files through the program's own services and prints how it went, so that a
// test can have it done by another user (started through setpriv):
//   file_actor copy SOURCE TARGET | write TARGET TEXT | write-private TARGET TEXT | read PATH |
//              append PATH TEXT | save-settings PATH | update SOURCE DESTINATION | listed PID
// Prints "ok" (and what was read or listed), "missing", or "error N" with the system's error
// number; `update` prints each log line of one update pass instead.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/SettingsStore.h"
#include "lists/UpdateList.h"
#include "platform/Os.h"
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
