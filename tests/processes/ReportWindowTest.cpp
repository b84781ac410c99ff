/*
 * Drives the save and print commands of the process window through its own buttons and menu
 * actions, then checks what comes out: dialogs, message boxes, saved files and printed PDFs. Each
 * modal dialog holds up the click that opened it, so a test queues its answers on a DialogDriver
 * and a MessageBoxAnswerer first and clicks afterwards. Saved files are read back as bytes and
 * compared with the report held in memory. Printed ones are fetched through the CUPS and PDF
 * command-line tools. The printing tests skip themselves unless the environment describes a
 * matching print setup.
 */
#include "processes/ReportWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "BuildInfo.h"
#include "app/TProcessForm.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"
#include "processes/ProcessReport.h"
#include "processes/ReportCommands.h"
#include "support/MessageBoxAnswerer.h"
#include "support/ProgramFolder.h"
#include "text/Gbk.h"

using namespace tarvonel;

namespace {

// The rule of 31 dashes stands twice in a report: under the heading and above the three maker
// lines.
const QString dashes = QStringLiteral("—").repeated(31);
const QString maker = QString::fromUtf8(build::makerName);
const QString homePage = QString::fromUtf8(build::homePage);
const QString mailLine = QStringLiteral("E_Mail:") + QString::fromUtf8(build::mailAddress);

// Copies of the sleeper under chosen names, running until the test ends.
class Children {
public:
    // Waits for each child after killing it, so that the processes are gone before folder_ removes
    // the files they run from.
    ~Children() {
        for (auto& child : children_) {
            child->kill();
            child->waitForFinished(5000);
        }
    }
    // Gives the process ID, or 0 when the child does not start or stays silent for ten seconds;
    // callers check it with QVERIFY. A child that failed is not kept: its QProcess is destroyed on
    // return. Names should differ within one Children, since QFile::copy does not replace a file
    // that is there.
    std::uint32_t start(const QString& name) {
        const QString path = folder_.filePath(name);
        QFile::copy(QStringLiteral(TARVONEL_SLEEPER), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto child = std::make_unique<QProcess>();
        child->setProgram(path);
        child->start();
        // It says "ready" once the exec has finished: its name and libraries are in place.
        if (!child->waitForStarted(10000) || !child->waitForReadyRead(10000))
            return 0;
        const auto id = static_cast<std::uint32_t>(child->processId());
        children_.push_back(std::move(child));
        return id;
    }
    QString path(const QString& name) const { return folder_.filePath(name); }

private:
    // Declared before children_, hence destroyed after it.
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> children_;
};

// Answers the file and print dialogs that come up, in order; one that comes up with no answer
// left is dismissed. Message boxes are left to MessageBoxAnswerer.
class DialogDriver : public QObject {
public:
    using Answer = std::function<void(QDialog*)>;

    // The timer also fires in the nested event loop of a modal dialog, which is how an answer gets
    // in while the click that opened the dialog has yet to return.
    DialogDriver() {
        connect(&timer_, &QTimer::timeout, this, &DialogDriver::poll);
        timer_.start(10);
    }
    // Must be called before the action that opens the dialog; a dialog that finds the queue empty
    // is rejected.
    void next(Answer answer) { answers_.push_back(std::move(answer)); }
    // The classes of the dialogs that came up.
    QStringList seen;

private:
    // Takes a visible modal dialog for a new one on every tick, so an answer has to close its
    // dialog. One left open would be noted in `seen` again 10 ms later and would use up the next
    // answer. QMessageBox is a QDialog too and has to be left out explicitly.
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog))
            return;
        seen << QString::fromLatin1(dialog->metaObject()->className());
        if (answers_.empty()) {
            dialog->reject();
            return;
        }
        const Answer answer = answers_.front();
        // Taken off the queue before it runs: should a tick arrive while the answer is at work, it
        // finds the next answer and not this one again.
        answers_.pop_front();
        answer(dialog);
    }

    QTimer timer_;
    std::deque<Answer> answers_;
};

// The save dialog: notes the name it offers, then takes `path`, typed in full; an empty path cancels.
DialogDriver::Answer saveAs(const QString& path, QString* offeredName = nullptr) {
    // Holds the pointer until the dialog comes up, so the string behind `offeredName` must outlive
    // the click.
    return [path, offeredName](QDialog* dialog) {
        // This is the object name of the name field in Qt's own file dialog. A dialog without such
        // a field is rejected below, and the test then fails for want of its file.
        auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (offeredName && nameField)
            *offeredName = nameField->text();
        if (path.isEmpty() || !nameField || !qobject_cast<QFileDialog*>(dialog)) {
            dialog->reject();
            return;
        }
        // The path is absolute, so the folder the dialog happens to show does not matter.
        nameField->setText(path);
        dialog->accept();
    };
}

// The printer setup: notes its title and the printers it offers, picks `printer` and accepts or
// cancels.
DialogDriver::Answer choosePrinter(const QString& printer, bool accept, QString* title = nullptr,
                                   QStringList* offered = nullptr) {
    // `title` and `offered` are written when the dialog appears, not when this function is called;
    // both must live until then.
    return [printer, accept, title, offered](QDialog* dialog) {
        if (title)
            *title = dialog->windowTitle();
        if (auto* printers = dialog->findChild<QComboBox*>("printers")) {
            // A null `offered` ends the loop before its first round.
            for (int i = 0; offered && i < printers->count(); ++i)
                *offered << printers->itemText(i);
            // findText gives -1 for a printer that is not listed, which leaves the box with no
            // selection instead of a wrong one.
            printers->setCurrentIndex(printers->findText(printer));
        }
        accept ? dialog->accept() : dialog->reject();
    };
}

// A process form on a program folder of its own. `page` and `report` point into the form and are
// valid only as long as it is; the folder is declared first so that it outlives the form.
struct Setup {
    ProgramFolder folder;
    std::unique_ptr<TProcessForm> form;
    ProcessPage* page = nullptr;
    ReportCommands* report = nullptr;

    Setup() {
        form = std::make_unique<TProcessForm>(platform::systemOs(), folder.dir.path());
        page = form->ProcTabSheet;
        report = form->Report;
    }
    ~Setup() {
        // Set before close(), while the form and its state still exist; the form itself is
        // destroyed after this body, and the folder last.
        form->state().CleanFlag = false;
        form->close();
    }
    // A row the report must replace or, with an empty process list, leave alone.
    void markModuleList() const {
        // Cleared first, so that the marker is the only row and moduleListIsMarked can count on
        // exactly one. The tree widget takes ownership of the new item.
        page->DllListView->clear();
        page->DllListView->addTopLevelItem(new QTreeWidgetItem(QStringList{"marker", "FFFF", "/marker"}));
    }
    bool moduleListIsMarked() const {
        // The count is tested first, since topLevelItem(0) is null in an empty list.
        return page->DllListView->topLevelItemCount() == 1 && page->DllListView->topLevelItem(0)->text(0) == "marker";
    }
    // Builds the line the report is expected to hold for each process: path, three blanks, ID, for
    // example "/tmp/x/other   1A2B".
    QStringList processLines() const {
        QStringList lines;
        for (const ListRow& row : page->processList().columns())
            lines << row.path + "   " + row.id;
        return lines;
    }
};

// A file that cannot be opened reads as empty, the same as one without content.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper only. The test is marked as failed but its
// caller runs on; the same holds for verifyMessage.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The lines of a saved report; a line end that is not CR LF, or a last line without one, shows up
// as a line of its own.
QStringList savedLines(const QString& path) {
    // "a\r\nb\r\n" splits into "a", "b" and an empty string, which is dropped. "a\r\nb" splits
    // into "a" and "b", and the marker line is added. The markers make the comparison with the
    // expected lines fail and show the cause in its output.
    const QByteArray bytes = readBytes(path);
    // Looked for in the raw bytes, before they are decoded as GBK.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {"<byte-order mark>"};
    QStringList lines = text::fromGbk(bytes).split("\r\n");
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        lines << "<no CR LF at the end>";
    // Only CR LF was split on, so a CR or LF still inside a line stood alone in the file.
    for (const QString& line : lines)
        if (line.contains('\n') || line.contains('\r'))
            return {"<bare line end in>", line};
    return lines;
}

// Expects the 确定 button and no other.
void verifyMessage(const MessageBoxAnswerer::Box& box, const QString& text, const QString& caption,
                   QMessageBox::Icon icon) {
    QCOMPARE(box.text, text);
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
}

// Hidden and system entries are listed too, so a temporary file left under a dotted name, or a
// dangling link, would show up.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// --- printing --------------------------------------------------------------------------------------

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The names are separated by blanks, and the first is taken to be the default printer. Skipping
// empty parts makes an unset variable an empty list, which is what the tests skip on, rather than
// a list with one empty name.
QStringList testPrinters() {
    return QString::fromLocal8Bit(qgetenv("TARVONEL_TEST_PRINTERS")).split(' ', Qt::SkipEmptyParts);
}

int completedJobs(const QString& printer) {
    int count = 0;
    // A job's line begins with the printer, a hyphen and a number. Matching the hyphen as well
    // keeps a line such as "PDF2-7" from counting for a printer called "PDF".
    for (const QString& line : run("lpstat", {"-W", "completed", "-o", printer}).split('\n'))
        count += line.startsWith(printer + "-") ? 1 : 0;
    return count;
}

// Each printer has its own subfolder; one that does not exist gives an empty list.
QStringList pdfsOf(const QString& printer) {
    const QDir folder(QString::fromLocal8Bit(qgetenv("TARVONEL_TEST_PDF_DIR")) + "/" + printer);
    QStringList paths;
    for (const QString& name : folder.entryList({"*.pdf"}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

// Until the printer has finished `jobs` jobs; a bound for a loaded machine, not a measurement.
bool waitForJobs(const QString& printer, int jobs) {
    QDeadlineTimer limit(180000);
    // Wants a PDF in the folder as well as the job count, since the callers go on to open or count
    // the files. It asks for one PDF at least, not for one per job.
    while (completedJobs(printer) < jobs || pdfsOf(printer).isEmpty()) {
        if (limit.hasExpired())
            return false;
        // Unlike a plain sleep, qWait keeps the window's events running between two looks.
        QTest::qWait(200);
    }
    return true;
}

// The box is measured from the top-left corner of the page with y growing downwards, so top() is
// the distance from the upper edge.
struct PdfWord {
    QRectF box;
    QString text;
};
struct PdfPage {
    QSizeF size;
    std::vector<PdfWord> words;
};

// Collects the words of each page with their places. On malformed XML the reader stops and the
// pages read so far are returned; the caller's comparison with the page count then catches the
// missing ones.
std::vector<PdfPage> wordsOf(const QString& pdf) {
    std::vector<PdfPage> pages;
    QString xml = run("pdftotext", {"-bbox", pdf, "-"});
    // A glyph without its character comes out as a control character, which XML does not allow.
    for (QChar& c : xml)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t')
            c = u'?';
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes at = reader.attributes();
        auto number = [&at](const char* name) { return at.value(QLatin1String(name)).toDouble(); };
        if (reader.name() == QLatin1String("page")) {
            pages.push_back({QSizeF(number("width"), number("height")), {}});
        } else if (reader.name() == QLatin1String("word") && !pages.empty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")), QPointF(number("xMax"), number("yMax")));
            // Reads on to the end tag of the word, so the loop resumes behind it.
            pages.back().words.push_back({box, reader.readElementText()});
        }
    }
    return pages;
}

// Text as it can be compared with what a PDF gives back: no blanks (the reader guesses them from
// gaps), and compatibility forms folded (a CJK font's glyph for 月 also stands for the radical ⽉).
QString squeezed(const QString& text) {
    // Has to be applied to both sides of a comparison, as it changes the report's own text too.
    QString folded = text.normalized(QString::NormalizationForm_KC);
    // The simplified radicals have no compatibility form, yet share their glyph with an ideograph:
    // 门 comes back as ⻔ from a report that lists another test's "看门程序".
    static const std::pair<char16_t, char16_t> radicals[] = {
        {u'⻓', u'长'}, {u'⻔', u'门'}, {u'⻋', u'车'}, {u'⻅', u'见'}, {u'⻉', u'贝'}, {u'⻢', u'马'},
        {u'⻚', u'页'}, {u'⻛', u'风'}, {u'⻜', u'飞'}, {u'⻥', u'鱼'}, {u'⻦', u'鸟'}, {u'⻘', u'青'}};
    for (const auto& [radical, ideograph] : radicals)
        folded.replace(QChar(radical), QChar(ideograph));
    // Comes after the folding, which turns wide blanks such as U+3000 into plain ones. Line ends
    // and the form feeds between pages go as well, so the text runs on across pages like the
    // joined report.
    folded.remove(QRegularExpression(QStringLiteral("\\s")));
    return folded;
}

// Looks at one UTF-16 unit, so ideographs beyond U+FFFF, stored as two units, do not count.
bool isIdeograph(QChar c) {
    return (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || (c.unicode() >= 0x3400 && c.unicode() <= 0x4DBF);
}

// The printed text, character for character. The cups-pdf driver passes the job through
// PostScript, where the glyphs of Chinese characters keep their shapes and places but lose the
// characters they stand for: there any one character may stand for an ideograph.
void verifyText(const QString& printed, const QString& expected, bool ideographsKept) {
    const qsizetype common = qMin(printed.size(), expected.size());
    qsizetype at = 0;
    while (at < common && (printed[at] == expected[at] || (!ideographsKept && isIdeograph(expected[at]))))
        ++at;
    // When one text is the start of the other, the walk reaches `common` without a difference;
    // "ab" against "abc" fails on the size alone.
    if (at < common || printed.size() != expected.size())
        QFAIL(qPrintable(QStringLiteral("printed text differs at %1 of %2: \"%3\" where \"%4\" was sent")
                             .arg(at)
                             .arg(expected.size())
                             .arg(printed.mid(at, 40), expected.mid(at, 40))));
}

// The PDF holds exactly the report's lines, in order, page after page, each page filled from its
// top-left corner before the next begins.
void verifyPrintedReport(const QString& pdf, const QStringList& report) {
    // The multiline option lets ^ and $ match at each line of pdfinfo's output and not just at its
    // two ends.
    const QRegularExpression pagesLine(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QString info = run("pdfinfo", {pdf});
    // Without a match the captured text is empty and the count 0, so the next check fails and
    // prints what pdfinfo said.
    const int pageCount = pagesLine.match(info).captured(1).toInt();
    // One page would not do: the check that a page is filled to its bottom needs a page with
    // another after it.
    QVERIFY2(pageCount >= 2, qPrintable(info));
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("^Title:.*Tarvonel"), QRegularExpression::MultilineOption)),
        qPrintable(info));

    const bool ideographsKept = qgetenv("TARVONEL_TEST_PRINT_KIND") != "cups-pdf";
    // -raw keeps the order in which the text was drawn, so lines printed out of order show up as a
    // difference.
    verifyText(squeezed(run("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"})), squeezed(report.join(QString())),
               ideographsKept);
    // A failure in verifyText leaves only that function, so this one has to stop by itself.
    if (QTest::currentTestFailed())
        return;

    const std::vector<PdfPage> pages = wordsOf(pdf);
    QCOMPARE(int(pages.size()), pageCount);
    for (size_t i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages[i];
        QVERIFY(!page.words.empty());
        // Each extreme starts at the opposite edge, so that the first word replaces it.
        qreal top = page.size.height(), left = page.size.width(), bottom = 0, lineHeight = 0;
        for (const PdfWord& word : page.words) {
            top = qMin(top, word.box.top());
            left = qMin(left, word.box.left());
            bottom = qMax(bottom, word.box.bottom());
            lineHeight = qMax(lineHeight, word.box.height());
        }
        const QString where = QStringLiteral("page %1: top %2 left %3 bottom %4 of %5, line %6")
                                  .arg(i + 1)
                                  .arg(top)
                                  .arg(left)
                                  .arg(bottom)
                                  .arg(page.size.height())
                                  .arg(lineHeight);
        QVERIFY2(top < lineHeight && left < lineHeight, qPrintable(where));
        // The last page may end anywhere. On the others less than two lines may stay free: on a
        // page 842 points high with lines of 12, the text must reach below 818.
        if (i + 1 < pages.size())
            QVERIFY2(page.size.height() - bottom < 2 * lineHeight, qPrintable(where));
    }
}

} // namespace

// --- saving ------------------------------------------------------------------------------------

void ReportWindowTest::savedReportHoldsTheProcessListAndRefillsTheModuleList() {
    Setup s;
    Children children;
    const std::uint32_t watcher = children.start(QStringLiteral("看门程序"));
    const std::uint32_t other = children.start(QStringLiteral("other"));
    QVERIFY(watcher && other);
    // Refreshed after the children are running, otherwise the list would not hold them.
    s.page->RefreshButtonClick();
    s.markModuleList();

    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("进程报告.txt"));
    DialogDriver dialogs;
    QString offered;
    dialogs.next(saveAs(target, &offered));
    MessageBoxAnswerer boxes;
    boxes.answerNextBox(QMessageBox::Ok);
    // The day is taken before and after the click, because midnight may pass in between; the
    // offered name may carry either date.
    const QDate before = QDate::currentDate();
    s.page->SaveBitBtn->click();
    const QDate after = QDate::currentDate();

    QVERIFY2(offered == ProcessReport::defaultFileName(before) || offered == ProcessReport::defaultFileName(after),
             qPrintable(offered));
    QCOMPARE(boxes.boxes().size(), size_t(1));
    verifyMessage(boxes.boxes()[0], QStringLiteral("文件保存成功!"), QStringLiteral("成功"), QMessageBox::Information);
    QCOMPARE(entriesOf(out.path()),
             QStringList{QStringLiteral("进程报告.txt")}); // replaced atomically, nothing left over

    const QStringList lines = savedLines(target);
    // First the file against the report in memory, so the checks below on the file's lines hold
    // for both.
    QCOMPARE(lines, s.report->ProcReport());
    // Month, day and hour have no leading zero, while minutes and seconds have two digits, as in
    // "9:07:02".
    QVERIFY2(QRegularExpression(QStringLiteral("^Tarvonel {30}\\d{4}年\\d{1,2}月\\d{1,2}日 \\d{1,2}:\\d\\d:\\d\\d$"))
                 .match(lines.first())
                 .hasMatch(),
             qPrintable(lines.first()));
    QCOMPARE(lines.mid(1, 2), (QStringList{dashes, " "}));
    QCOMPARE(lines.mid(lines.size() - 4), (QStringList{dashes, maker, homePage, mailLine}));

    // Every row of the list, in list order, each followed by its module lines only.
    const QStringList rows = s.processLines();
    QVERIFY(rows.size() >= 2);
    // Rows begin at index 3, after the heading, the dashes and the line with one blank. The inner
    // loop steps over module lines, which start with three blanks; the closing dashes end it, so
    // it cannot run off the list.
    qsizetype at = 3;
    for (const QString& row : rows) {
        QCOMPARE(lines.at(at), row);
        for (++at; lines.at(at).startsWith("   "); ++at) {
        }
    }
    // The walk must end exactly at the four closing lines; a line that belongs to no row would
    // have stopped it earlier.
    QCOMPARE(at, lines.size() - 4);
    for (const QString& name : {QStringLiteral("看门程序"), QStringLiteral("other")}) {
        // The path is escaped because it is to be matched literally, dots and all.
        const qsizetype line = lines.indexOf(
            QRegularExpression("^" + QRegularExpression::escape(children.path(name)) + "   [0-9A-F]{4,8}$"));
        // indexOf gives -1 when the child is not in the report, and that fails here too.
        QVERIFY(line > 2);
        QCOMPARE(lines.at(line + 1), "   " + children.path(name)); // its own file is its first module
    }

    // The module list: the last row's modules, as the report lists them, each under that row's ID.
    const QString lastId = s.page->processList().columns().back().id;
    // Index of the first module line below the last process; row i of the module list is compared
    // with line lastModules + i.
    const qsizetype lastModules = lines.indexOf(rows.last()) + 1;
    QVERIFY(!s.moduleListIsMarked());
    for (int i = 0; i < s.page->DllListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* module = s.page->DllListView->topLevelItem(i);
        QCOMPARE(module->text(1), lastId);
        QCOMPARE(lines.at(lastModules + i), "   " + module->text(2));
        // The first column is the part of the path behind the last slash; without a slash,
        // lastIndexOf gives -1 and the whole path is expected.
        QCOMPARE(module->text(0), module->text(2).mid(module->text(2).lastIndexOf('/') + 1));
    }
    // Both hold the same number of modules: the report's last module line is followed at once by
    // the closing lines.
    QCOMPARE(lastModules + s.page->DllListView->topLevelItemCount(), lines.size() - 4);
}

void ReportWindowTest::emptyProcessListSavesHeadingAndMakerLinesOnly() {
    Setup s; // the process list is empty until the first refresh
    s.markModuleList();
    QTemporaryDir out;
    DialogDriver dialogs;
    dialogs.next(saveAs(out.filePath("empty.txt")));
    MessageBoxAnswerer boxes;
    boxes.answerNextBox(QMessageBox::Ok);
    s.form->Menu.S4->trigger();

    const QStringList lines = savedLines(out.filePath("empty.txt"));
    // Seven lines: heading, dashes, blank line, dashes, and the three maker lines.
    // unwritableFolderGivesItsMessage relies on this number as well.
    QCOMPARE(lines.size(), qsizetype(7));
    QVERIFY(lines.first().startsWith("Tarvonel" + QString(30, ' ')));
    QCOMPARE(lines.mid(1), (QStringList{dashes, " ", dashes, maker, homePage, mailLine}));
    // With no process to list, nothing refills the module list and the marker stays.
    QVERIFY(s.moduleListIsMarked());
}

void ReportWindowTest::cancelledSaveBuildsNothing() {
    Setup s;
    s.page->RefreshButtonClick();
    s.markModuleList();
    DialogDriver dialogs;
    dialogs.next(saveAs(QString()));
    MessageBoxAnswerer boxes;
    // No box is expected. The answer is queued so that an unexpected one is closed and fails the
    // check below, instead of blocking the test.
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->SaveBitBtn->click();

    QCOMPARE(dialogs.seen, QStringList{"QFileDialog"});
    QVERIFY(boxes.boxes().empty());
    // The report is built only once a file name has been accepted, so after a cancel it is still
    // empty.
    QVERIFY(s.report->ProcReport().isEmpty());
    QVERIFY(s.moduleListIsMarked());
}

// Gives the test of the same name two runs, one for each answer to the question.
void ReportWindowTest::secondSaveToTheSameNameAsks_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("No keeps the file") << false;
    QTest::newRow("Yes replaces it") << true;
}

void ReportWindowTest::secondSaveToTheSameNameAsks() {
    QFETCH(bool, overwrite);
    Setup s;
    Children children;
    QVERIFY(children.start("watcher"));
    s.page->RefreshButtonClick();
    QTemporaryDir out;
    const QString target = out.filePath("proc.txt");
    DialogDriver dialogs;
    MessageBoxAnswerer boxes;
    dialogs.next(saveAs(target));
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->SaveBitBtn->click();
    QCOMPARE(boxes.boxes().size(), size_t(1));
    QCOMPARE(boxes.boxes()[0].text, QStringLiteral("文件保存成功!"));

    // Known bytes take the place of the first report, so that after No it can be told that the
    // file was left alone.
    writeBytes(target, "earlier report\r\n");
    // Set again, because the first save has already replaced the list.
    s.markModuleList();
    // Forgets the first save's box, so that index 0 below is the question.
    boxes.clear();
    dialogs.next(saveAs(target));
    boxes.answerNextBox(overwrite ? QMessageBox::Yes : QMessageBox::No);
    // Meant for the success message that follows Yes; after No no second box comes up.
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->SaveBitBtn->click();

    QVERIFY(!boxes.boxes().empty());
    const MessageBoxAnswerer::Box& question = boxes.boxes()[0];
    QCOMPARE(question.text, QStringLiteral("文件【") + target + QStringLiteral("】已经存在,要覆盖吗?"));
    QCOMPARE(question.caption, QStringLiteral("注意"));
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons.size(), qsizetype(2));
    QVERIFY(question.buttons.contains(QStringLiteral("是(&Y)")));
    // No is the default, so pressing Enter keeps the old file.
    QCOMPARE(question.defaultButton, QStringLiteral("否(&N)"));
    QVERIFY(!s.moduleListIsMarked()); // built before the question, whatever the answer
    if (overwrite) {
        QCOMPARE(boxes.boxes().size(), size_t(2));
        QCOMPARE(boxes.boxes()[1].text, QStringLiteral("文件保存成功!"));
        QCOMPARE(savedLines(target), s.report->ProcReport());
    } else {
        QCOMPARE(boxes.boxes().size(), size_t(1));
        QCOMPARE(readBytes(target), QByteArray("earlier report\r\n"));
    }
    // Whichever the answer, no temporary file stays beside the target.
    QCOMPARE(entriesOf(out.path()), QStringList{"proc.txt"});
}

void ReportWindowTest::unwritableFolderGivesItsMessage() {
    Setup s;
    s.page->RefreshButtonClick();
    QTemporaryDir out;
    // A folder that is a regular file: no one can create a file in it, root included.
    writeBytes(out.filePath("plain"), "x");
    const QString target = out.filePath("plain") + "/report.txt";
    DialogDriver dialogs;
    dialogs.next(saveAs(target));
    MessageBoxAnswerer boxes;
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->SaveBitBtn->click();

    // A single box: neither the question about overwriting nor the success message comes with the
    // error.
    QCOMPARE(boxes.boxes().size(), size_t(1));
    verifyMessage(boxes.boxes()[0], QStringLiteral("无法建立文件【") + target + QStringLiteral("】"),
                  QStringLiteral("错误"), QMessageBox::Critical);
    QCOMPARE(entriesOf(out.path()), QStringList{"plain"});
    QCOMPARE(readBytes(out.filePath("plain")), QByteArray("x"));
    // More than the seven lines of a report without processes, so the rows are there.
    QVERIFY(s.report->ProcReport().size() > 7); // the report stays in memory
}

// --- printing ----------------------------------------------------------------------------------

void ReportWindowTest::printedReportArrivesAsOnePdf() {
    const QStringList printers = testPrinters();
    if (printers.isEmpty())
        QSKIP("needs the private CUPS server: ctest runs this through printing/with_private_cups.sh");
    // One job, one PDF: the default printer has printed nothing yet on this server.
    QVERIFY(completedJobs(printers.first()) == 0 && pdfsOf(printers.first()).isEmpty());
    Setup s;
    Children children;
    // Twelve more processes, each with its module lines, lengthen the report towards the second
    // page that verifyPrintedReport asks for.
    for (int i = 0; i < 12; ++i)
        QVERIFY(children.start(QStringLiteral("打印进程%1").arg(i)));
    s.page->RefreshButtonClick();
    DialogDriver dialogs;
    MessageBoxAnswerer boxes;
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->PrintBitBtn->click();

    // Printing that succeeds says nothing and asks nothing; the printer setup is a command of its
    // own.
    QVERIFY(boxes.boxes().empty());
    QVERIFY(dialogs.seen.isEmpty());
    const QStringList report = s.report->ProcReport();
    // The text box holds the report line by line, with a line end after the last one too.
    QCOMPARE(s.page->RichEdit->toPlainText(), report.join('\n') + '\n');
    QVERIFY2(waitForJobs(printers.first(), 1), "the job did not finish");
    const QStringList pdfs = pdfsOf(printers.first());
    QCOMPARE(pdfs.size(), qsizetype(1));
    verifyPrintedReport(pdfs.first(), report);
}

void ReportWindowTest::printerChosenInSetupHoldsForLaterPrints() {
    const QStringList printers = testPrinters();
    if (printers.size() < 2)
        QSKIP("needs the private CUPS server with two printers: ctest runs this through with_private_cups.sh");
    Setup s;
    s.page->RefreshButtonClick();
    // Other tests may have printed on the same server, so the counts are taken now and the checks
    // below look at the increase.
    const int firstJobs = completedJobs(printers[0]);
    const int secondJobs = completedJobs(printers[1]);
    const qsizetype firstPdfs = pdfsOf(printers[0]).size();
    DialogDriver dialogs;
    MessageBoxAnswerer boxes;
    boxes.answerNextBox(QMessageBox::Ok);
    QString title;
    QStringList offered;
    dialogs.next(choosePrinter(printers[1], true, &title, &offered));
    s.page->PrintSetupBitBtn->click();
    QCOMPARE(title, QStringLiteral("打印设置"));
    QCOMPARE(offered, printers); // the installed printers, no file in their place

    s.page->PrintBitBtn->click();
    QVERIFY2(waitForJobs(printers[1], secondJobs + 1), "the job did not finish");

    // A cancelled setup changes nothing.
    dialogs.next(choosePrinter(printers[0], false));
    s.form->Menu.P2->trigger();
    s.form->Menu.P3->trigger();
    QVERIFY2(waitForJobs(printers[1], secondJobs + 2), "the job did not finish");

    QCOMPARE(dialogs.seen, (QStringList{"QPrintDialog", "QPrintDialog"}));
    QVERIFY(boxes.boxes().empty());
    // The first printer received neither of the two jobs.
    QCOMPARE(completedJobs(printers[0]), firstJobs);
    QCOMPARE(pdfsOf(printers[0]).size(), firstPdfs);
}

void ReportWindowTest::withoutAnyPrinterPrintingAndSetupOnlySaySo() {
    if (qgetenv("TARVONEL_TEST_NO_PRINTER") != "1")
        QSKIP("needs a printing system without printers: ctest sets one up");
    Setup s;
    s.page->RefreshButtonClick();
    DialogDriver dialogs;
    MessageBoxAnswerer boxes;
    // Two boxes are expected and three answers queued: a third box would be closed by the spare
    // one and fail the count below, rather than hold up the test.
    boxes.answerNextBox(QMessageBox::Ok);
    boxes.answerNextBox(QMessageBox::Ok);
    boxes.answerNextBox(QMessageBox::Ok);
    s.page->PrintBitBtn->click();
    s.form->Menu.P2->trigger();

    QVERIFY(dialogs.seen.isEmpty());
    QCOMPARE(boxes.boxes().size(), size_t(2));
    for (const MessageBoxAnswerer::Box& box : boxes.boxes())
        verifyMessage(box, QStringLiteral("请先安装好打印机!"), QStringLiteral("注意"), QMessageBox::Information);
}
