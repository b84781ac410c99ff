#include "monitor/ProgramName.h"

#include "processes/ProcessRows.h"

namespace tarvonel::monitor {

namespace {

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

bool anyProcessNamed(QStringView name, const std::vector<platform::ProcessEntry>& processes) {
    for (const platform::ProcessEntry& process : processes)
        if (sameProgramName(processNameOf(process), name))
            return true;
    return false;
}

} // namespace tarvonel::monitor
