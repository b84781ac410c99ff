// One process walk as a whole program, printing what ps -e -o pid=,comm=,args= would: one line per
// process with its ID, name and path. Timed against ps the same way, start to exit.
#include "platform/Os.h"

#include <QFile>

#include <cstdio>

int main() {
    const auto processes = tarvonel::platform::systemOs().walkProcesses();
    for (const auto& process : processes) {
        const QByteArray path = QFile::encodeName(process.exeFile);
        const qsizetype slash = path.lastIndexOf('/');
        std::printf("%u %s %s\n", process.processId, path.constData() + slash + 1, path.constData());
    }
    return 0;
}
