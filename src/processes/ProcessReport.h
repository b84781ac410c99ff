#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Os.h"
#include "processes/ProcessRows.h"

namespace tarvonel {

// The text repeated `count` times; empty for a count of 0 or less.
QString AddChr(int count, const QString& text);

// The three closing lines name the program's maker.
struct ReportMaker {
    QString name;
    QString homePage;
    QString mailAddress;
};

// The process report: every row of the process list with the modules of its process, between a
// dated heading and the maker's lines.
class ProcessReport {
public:
    // The modules of one process; throwing stands for a walk that broke off.
    using ModuleWalk = std::function<std::vector<platform::ModuleEntry>(std::uint32_t processId)>;

    ProcessReport(ModuleWalk walk, ReportMaker maker);

    // Builds the report afresh from the rows of the process list as they stand, top to bottom.
    void SaveToTxt(const std::vector<ListRow>& processRows, const QDateTime& now);

    // The latest report's lines.
    QStringList ProcReport;
    // What the module list shows after the build: the last process's modules, each carrying that
    // process's ID. Nothing when there were no rows: the module list is then left as it was.
    std::optional<std::vector<ListRow>> moduleRows;

    // The saved form: code page 936, CR LF after every line, no byte-order mark.
    QByteArray fileBytes() const;
    // The whole report as one text, each line ended by CR LF.
    QString text() const;
    // The report as a print job's title: the spooler takes at most 255 bytes of UTF-8 and no
    // control characters, so line ends become blanks and the text is cut at a character boundary.
    QString documentTitle() const;

    // The name the save dialog offers: "proc", the long date, ".txt".
    static QString defaultFileName(const QDate& today);

private:
    void addProcess(const ListRow& row);

    ModuleWalk walk_;
    ReportMaker maker_;
};

} // namespace tarvonel
