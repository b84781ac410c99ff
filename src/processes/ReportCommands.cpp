#include "processes/ReportCommands.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QWidget>

#include <exception>
#include <vector>

#include "BuildInfo.h"
#include "processes/ProcessListModel.h"
#include "processes/ProcessPage.h"
#include "text/ShownName.h"
#include "widgets/TextSaveDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/RunModal.h"

namespace tarvonel {

using namespace widgets;

namespace {

ReportMaker builtMaker() {
    return {QString::fromUtf8(build::makerName), QString::fromUtf8(build::homePage),
            QString::fromUtf8(build::mailAddress)};
}

bool isInstalled(const QString& printerName) {
    return !printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printerName);
}

// The system's default printer; the only one, or the first, when none is marked as default.
QString defaultPrinterName() {
    const QString marked = QPrinterInfo::defaultPrinterName();
    if (isInstalled(marked))
        return marked;
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    return installed.isEmpty() ? QString() : installed.constFirst();
}

std::unique_ptr<QPrinter> printerOn(const QString& printerName) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(printerName);
    return printer;
}

std::unique_ptr<QPrinter> copyOf(const QPrinter& printer) {
    auto copy = printerOn(printer.printerName());
    copy->setPageLayout(printer.pageLayout());
    copy->setCopyCount(printer.copyCount());
    copy->setCollateCopies(printer.collateCopies());
    copy->setColorMode(printer.colorMode());
    copy->setDuplex(printer.duplex());
    copy->setPageOrder(printer.pageOrder());
    return copy;
}

// The window's font in points, so it prints at the size the screen shows.
QFont printFont(const QWidget* control) {
    QFont font = control->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / control->logicalDpiY());
    // One glyph per character: shaping with the fallback CJK font fuses the dash rule into longer
    // glyphs and leaves some runs without their characters in the printed file.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

struct PlacedLine {
    QTextLine line;
    QPointF origin; // of its paragraph, in the document
};

// Each laid-out line on exactly one page, the one its middle falls on. Drawing each page through
// a clip would also put a line that starts a hair above a page break on the page before, cut off
// and invisible but still there as text.
std::vector<std::vector<PlacedLine>> linesByPage(const QTextDocument& document, qreal pageHeight) {
    std::vector<std::vector<PlacedLine>> pages(1);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const auto page = static_cast<size_t>(qMax(0.0, (origin.y() + line.y() + line.height() / 2) / pageHeight));
            if (page >= pages.size())
                pages.resize(page + 1);
            pages[page].push_back({line, origin});
        }
    }
    return pages;
}

} // namespace

ReportCommands::ReportCommands(ProcessPage& page, platform::Os& os, QWidget* owner)
    : QObject(owner), page_(page), os_(os), owner_(owner),
      report_([this](std::uint32_t processId) { return os_.walkModules(processId); }, builtMaker()) {
}

ReportCommands::~ReportCommands() = default;

QFileDialog* ReportCommands::saveDialog() {
    // Made when first needed: a file dialog costs memory and a folder watcher from the moment it exists.
    if (!ProcSaveDialog)
        ProcSaveDialog = widgets::makeTextSaveDialog(owner_, "ProcSaveDialog");
    return ProcSaveDialog;
}

void ReportCommands::SaveToTxt() {
    report_.SaveToTxt(page_.processList().columns(), QDateTime::currentDateTime());
    if (!report_.moduleRows)
        return;
    page_.DllListView->clear();
    QList<QTreeWidgetItem*> items;
    for (const ListRow& module : *report_.moduleRows)
        items.append(ProcessPage::moduleItem(module));
    page_.DllListView->addTopLevelItems(items);
}

void ReportCommands::SaveBitBtnClick() {
    QFileDialog* dialog = saveDialog();
    dialog->selectFile(ProcessReport::defaultFileName(QDate::currentDate()));
    if (widgets::runModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString fileName = dialog->selectedFiles().constFirst();
    SaveToTxt();
    // Whatever file stands under that name is asked about, whatever its date.
    if (os_.fileIdentity(fileName) && !os_.folderExists(fileName) &&
        !askYesNo(owner_, QStringLiteral("文件【") + text::shownName(fileName) + QStringLiteral("】已经存在,要覆盖吗?"),
                  QStringLiteral("注意")))
        return;
    try {
        os_.writeFileAtomically(fileName, report_.fileBytes());
    } catch (const std::exception&) {
        showMessage(owner_, QStringLiteral("无法建立文件【") + text::shownName(fileName) + QStringLiteral("】"),
                    QStringLiteral("错误"), BoxIcon::Error);
        return;
    }
    showMessage(owner_, QStringLiteral("文件保存成功!"), QStringLiteral("成功"), BoxIcon::Information);
}

void ReportCommands::PrintBitBtnClick() {
    SaveToTxt();
    QTextEdit* richEdit = page_.richEdit();
    richEdit->clear();
    richEdit->setPlainText(report_.text());
    std::unique_ptr<QPrinter> fresh;
    QPrinter* printer = currentPrinter(fresh);
    if (!printer || !printRichEdit(*printer))
        showNoPrinter();
}

void ReportCommands::PrintSetupBitBtnClick() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        showNoPrinter();
        return;
    }
    // The dialog changes its printer as soon as another one is picked, Cancel or not: it works on
    // a copy, which becomes the chosen printer only when accepted.
    std::unique_ptr<QPrinter> printer = chosen_ ? copyOf(*chosen_) : printerOn(defaultPrinterName());
    QPrintDialog dialog(printer.get(), owner_);
    dialog.setObjectName("PrinterSetupDialog");
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    // A setup chooses the printer and its settings; what to print is not asked here.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("确定"));
    if (widgets::runModal(dialog) == QDialog::Accepted)
        chosen_ = std::move(printer);
}

QPrinter* ReportCommands::currentPrinter(std::unique_ptr<QPrinter>& fresh) {
    if (chosen_)
        return isInstalled(chosen_->printerName()) ? chosen_.get() : nullptr;
    const QString name = defaultPrinterName();
    if (name.isEmpty())
        return nullptr;
    fresh = printerOn(name);
    return fresh.get();
}

bool ReportCommands::printRichEdit(QPrinter& printer) {
    printer.setDocName(report_.documentTitle());
    printer.setFullPage(false);
    // No margins of our own: the text takes the printer's whole printable area.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

    QTextEdit* richEdit = page_.richEdit();
    const std::unique_ptr<QTextDocument> document(richEdit->document()->clone());
    document->setDefaultFont(printFont(richEdit));
    document->setDocumentMargin(0);
    // The last line end opens an empty paragraph, which now and then would take a page of its own.
    QTextCursor end(document.get());
    end.movePosition(QTextCursor::End);
    if (document->blockCount() > 1 && end.block().length() == 1)
        end.deletePreviousChar();

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    document->documentLayout()->setPaintDevice(&printer);
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    document->setPageSize(area.size());
    document->documentLayout()->documentSize(); // lays the whole text out now
    const std::vector<std::vector<PlacedLine>> pages = linesByPage(*document, area.height());
    painter.setPen(Qt::black);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        painter.save();
        painter.translate(0, -qreal(page) * area.height());
        for (const PlacedLine& placed : pages[page])
            placed.line.draw(&painter, placed.origin);
        painter.restore();
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

void ReportCommands::showNoPrinter() {
    showMessage(owner_, QStringLiteral("请先安装好打印机!"), QStringLiteral("注意"), BoxIcon::Information);
}

} // namespace tarvonel
