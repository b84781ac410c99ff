/*
 * Builds a text report of processes and their modules as a list of lines, then renders that list
 * as one text, as bytes for saving or as a short title. SaveToTxt has to run first, since the
 * renderings read only ProcReport and walk nothing themselves. A row that throws loses only its
 * remaining lines, and moduleRows is filled in the same pass as the text.
 */
#include "processes/ProcessReport.h"

#include <exception>
#include <utility>

#include "processes/ProcessId.h"
#include "text/DateTimeText.h"
#include "text/Gbk.h"
#include "text/ShownName.h"

namespace tarvonel {

namespace {

const QString lineEnd = QStringLiteral("\r\n");
const QString dash = QStringLiteral("—"); // A1 AA in code page 936

using text::longDate;
using text::longTime;

constexpr int maxTitleBytes = 255;

} // namespace

QString AddChr(int count, const QString& text) {
    return count > 0 ? text.repeated(count) : QString();
}

ProcessReport::ProcessReport(ModuleWalk walk, ReportMaker maker) : walk_(std::move(walk)), maker_(std::move(maker)) {}

void ProcessReport::SaveToTxt(const std::vector<ListRow>& processRows, const QDateTime& now) {
    ProcReport.clear();
    moduleRows.reset();
    ProcReport << QStringLiteral("Tarvonel") + AddChr(30, QStringLiteral(" ")) + longDate(now.date()) + u' ' +
                      longTime(now.time());
    ProcReport << AddChr(31, dash) << QStringLiteral(" ");
    for (const ListRow& row : processRows) {
        try {
            addProcess(row);
        } catch (const std::exception&) {
            // This row's lines end here; the next row goes on.
        }
    }
    ProcReport << AddChr(31, dash) << maker_.name << maker_.homePage << QStringLiteral("E_Mail:") + maker_.mailAddress;
}

void ProcessReport::addProcess(const ListRow& row) {
    const std::optional<std::uint32_t> processId = parseProcessId(row.id);
    // An ID that does not parse adds no line and leaves moduleRows as the rows before it set it.
    if (!processId)
        return;
    // A name's control characters as escapes: a line break in a file name must not split its row.
    ProcReport << text::shownName(row.path) + QStringLiteral("   ") + row.id;
    // Replaces the previous row's modules before the walk starts, so a walk that throws leaves an
    // empty list here, not another process's modules.
    moduleRows.emplace();
    for (const platform::ModuleEntry& entry : walk_(*processId)) {
        // The ID column names the owning process, not the module.
        moduleRows->push_back({fileNamePart(entry.module), formatProcessId(entry.processId), entry.exePath});
        ProcReport << AddChr(3, QStringLiteral(" ")) + text::shownName(entry.exePath);
    }
}

QString ProcessReport::text() const {
    QString joined;
    for (const QString& line : ProcReport)
        joined += line + lineEnd;
    return joined;
}

QByteArray ProcessReport::fileBytes() const {
    return text::toGbk(text());
}

QString ProcessReport::documentTitle() const {
    QString flat = ProcReport.join(u' ');
    for (QChar& c : flat)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    QString title;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < flat.size();) {
        // A surrogate pair counts as one character of two units, so the cut cannot fall between
        // its halves.
        const qsizetype length = flat.at(i).isHighSurrogate() && i + 1 < flat.size() ? 2 : 1;
        const QStringView character = QStringView(flat).mid(i, length);
        bytes += character.toUtf8().size();
        // Tested before the append: with 253 bytes taken, a three-byte dash would make 256, so the
        // title ends at 253.
        if (bytes > maxTitleBytes)
            break;
        title += character;
        i += length;
    }
    return title;
}

QString ProcessReport::defaultFileName(const QDate& today) {
    return QStringLiteral("proc") + longDate(today) + QStringLiteral(".txt");
}

} // namespace tarvonel
