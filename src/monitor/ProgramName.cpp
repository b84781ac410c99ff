#include "monitor/ProgramName.h"

#include "platform/PathName.h"
#include "processes/ProcessRows.h"

namespace tarvonel::monitor {

namespace {

// Anything outside a to z passes unchanged: 'b' becomes 'B', while 'é' stays.
char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

} // namespace

QString programNameOf(const QString& path) { return fileNamePart(path); }

QString processNameOf(const platform::ProcessEntry& process) { return processRow(process).name; }

bool sameProgramName(QStringView first, QStringView second) {
    if (first.size() != second.size())
        return false;
    for (qsizetype i = 0; i < first.size(); ++i)
        if (asciiUpper(first[i].unicode()) != asciiUpper(second[i].unicode()))
            return false;
    return true;
}

QString foldedProgramName(QStringView name) {
    // The buffer starts uninitialized, so the loop must write every position.
    QString folded(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        folded[i] = QChar(asciiUpper(name[i].unicode()));
    return folded;
}

ProcessNames::ProcessNames(const std::vector<platform::ProcessEntry>& processes) {
    folded_.reserve(static_cast<qsizetype>(processes.size()));
    paths_.reserve(static_cast<qsizetype>(processes.size()));
    for (const platform::ProcessEntry& process : processes) {
        // Processes named "Foo" and "foo" share the single entry "FOO".
        folded_.insert(foldedProgramName(processNameOf(process)));
        paths_.insert(process.exeFile);
    }
}

} // namespace tarvonel::monitor
