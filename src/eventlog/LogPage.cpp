#include "eventlog/LogPage.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

#include "eventlog/EventLog.h"
#include "eventlog/LogExport.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/TextSaveDialog.h"
#include "widgets/ImageLibrary.h"
#include "widgets/MessageBox.h"
#include "widgets/RunModal.h"

namespace tarvonel {

using namespace widgets;

namespace {

// A piece put on the page at a time: a few milliseconds of the text document's work.
constexpr qsizetype pieceCharacters = 32 * 1024;

// Where the newest piece of `text` begins: a line start about pieceCharacters from its end.
qsizetype newestPieceStart(const QString& text) {
    if (text.size() <= pieceCharacters)
        return 0;
    // Searching from just before the cut keeps the piece at least pieceCharacters long: of 40,000
    // characters it looks back from index 7,231, and a line end at 7,200 gives start 7,201 and a
    // piece of 32,799.
    const qsizetype lineEnd = text.lastIndexOf(u'\n', text.size() - pieceCharacters - 1);
    if (lineEnd >= 0)
        return lineEnd + 1;
    // With no line end before the cut the line itself is split, one character earlier if the cut
    // would part a surrogate pair.
    qsizetype start = text.size() - pieceCharacters;
    return text[start].isLowSurrogate() ? start - 1 : start;
}

} // namespace

LogPage::LogPage(platform::Os& os, EventLog& log, bool& cleanFlag, QWidget* parent)
    : QWidget(parent), os_(os), log_(log), cleanFlag_(cleanFlag), reader_(os, log.path()) {
    setObjectName("LogPage");

    GroupBox3 = makeGroupBox(this, "GroupBox3", QStringLiteral(" 日志文档 "));
    GroupBox3->setFixedWidth(425);
    LogoMemo = new QPlainTextEdit(GroupBox3);
    LogoMemo->setObjectName("LogoMemo");
    LogoMemo->setReadOnly(true);
    LogoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LogoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogoMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A read-only page needs no undo; it would keep every line ever dropped from the page.
    LogoMemo->setUndoRedoEnabled(false);
    auto* memoLayout = new QVBoxLayout(GroupBox3);
    memoLayout->setContentsMargins(4, 4, 4, 4);
    memoLayout->addWidget(LogoMemo);

    GroupBox4 = makeGroupBox(this, "GroupBox4", QStringLiteral(" 工具栏 "));
    ReBitBtn = makeButton(GroupBox4, "ReBitBtn", QStringLiteral("刷新(&R)"));
    ReBitBtn->setIcon(ImageLibrary::icon(ImageRefresh));
    ClearBitbtn = makeButton(GroupBox4, "ClearBitbtn", QStringLiteral("清空(&C)"));
    ClearBitbtn->setIcon(ImageLibrary::icon(ImageDelete));
    OutBitBtn = makeButton(GroupBox4, "OutBitBtn", QStringLiteral("导出(&O)"));
    OutBitBtn->setIcon(ImageLibrary::icon(ImageSave));
    CleanCheckBox = makeCheckBox(GroupBox4, "CleanCheckBox", QStringLiteral("退出清空"),
                                 QStringLiteral("退出系统清空日志文档"));
    auto* tools = new QVBoxLayout(GroupBox4);
    tools->setContentsMargins(8, 12, 8, 8);
    tools->setSpacing(10);
    tools->addWidget(ReBitBtn);
    tools->addWidget(ClearBitbtn);
    tools->addWidget(OutBitBtn);
    tools->addWidget(CleanCheckBox);
    tools->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox3);
    layout->addWidget(GroupBox4, 1);

    setTabOrder(ClearBitbtn, OutBitBtn);
    setTabOrder(OutBitBtn, ReBitBtn);
    setTabOrder(ReBitBtn, CleanCheckBox);


    // Fires once per start, after pending events; putOlderPiece() starts it again while lines
    // wait, so input and painting get a turn between pieces.
    fillTimer_ = new QTimer(this);
    fillTimer_->setSingleShot(true);
    fillTimer_->setInterval(0);
    connectGuarded(fillTimer_, &QTimer::timeout, this, [this] { putOlderPiece(); });

    connectGuarded(ReBitBtn, &QPushButton::clicked, this, [this] { ReBitBtnClick(); });
    connectGuarded(ClearBitbtn, &QPushButton::clicked, this, [this] { ClearBitbtnClick(); });
    connectGuarded(OutBitBtn, &QPushButton::clicked, this, [this] { OutBitBtnClick(); });
    connectGuarded(CleanCheckBox, &QCheckBox::toggled, this, [this](bool) { CleanCheckBoxClick(); });
}

QFileDialog* LogPage::saveDialog() {
    // Made when first needed: a file dialog costs memory and a folder watcher from the moment it exists.
    if (!SaveDialog) {
        SaveDialog = makeTextSaveDialog(this, "SaveDialog");
        SaveDialog->selectFile("logo.txt");
    }
    return SaveDialog;
}

// setChecked() does not emit triggered, so ticking the item from code, here or in
// CleanCheckBoxClick(), does not call N18Click().
void LogPage::attachCleanMenuItem(QAction* N18) {
    N18_ = N18;
    N18_->setChecked(cleanFlag_);
    connectGuarded(N18_, &QAction::triggered, this, [this](bool) { N18Click(); });
}

void LogPage::openLogAtStart() {
    if (std::optional<LogReader::Update> before = log_.openAtStart(reader_))
        showUpdate(std::move(*before));
}

// The log stays open for appending: on this system a reader never waits for the writer to close,
// and the log itself follows logo.txt when it is renamed or deleted.
void LogPage::ReBitBtnClick() {
    // A page that nobody sees keeps only the reader's place in the file; the first reload once it
    // is seen lays out its lines afresh.
    if (isVisible() && !documentCurrent_) {
        reader_.reset();
        documentCurrent_ = true;
    }
    std::optional<LogReader::Update> update;
    try {
        update = reader_.reload(log_.takeOwnAppends());
    } catch (const std::exception&) {
        // Unreadable now: show nothing rather than a stale page, and try afresh next time.
        reader_.reset();
        clearShown();
        return;
    }
    if (!update) {
        clearShown();
        return;
    }
    showUpdate(std::move(*update));
}

void LogPage::ClearBitbtnClick() {
    if (exporting_)
        return; // the export is reading the log
    if (askYesNo(this, QStringLiteral("真的要清空日志文件吗?"), QStringLiteral("注意"))) {
        clearShown();
        reader_.reset();
        log_.empty();
    }
    // Runs after either answer, so declining still refreshes the page.
    ReBitBtnClick();
}

// The whole log as of the last reload, byte for byte, also the lines before the shown part.
void LogPage::OutBitBtnClick() {
    if (exporting_)
        return;
    QFileDialog* dialog = saveDialog();
    if (widgets::runModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString target = dialog->selectedFiles().constFirst();
    dialog->selectFile(target); // the next export starts with the last name chosen
    try {
        if (os_.fileIdentity(target)) {
            if (!askYesNo(this, QStringLiteral("文件已存在,要覆盖吗?"), QStringLiteral("注意")))
                return;
        }
        const std::int64_t length = exportLength(os_, log_.path(), reader_.lastRead());
        if (!runBesideTheWindow([&] { exportLog(os_, target, log_.path(), length); }))
            return;
    } catch (const std::exception&) {
        showMessage(this, QStringLiteral("保存文件出错!"), QStringLiteral("错误"), BoxIcon::Error);
        return;
    }
    showMessage(this, QStringLiteral("保存文件成功!"), QStringLiteral("成功"), BoxIcon::Information);
}

void LogPage::CleanCheckBoxClick() {
    cleanFlag_ = CleanCheckBox->isChecked();
    if (N18_)
        N18_->setChecked(cleanFlag_);
}

// A changed check box emits toggled and runs CleanCheckBoxClick(), which sets the same value
// again; nothing changes then, so the round ends there.
void LogPage::N18Click() {
    cleanFlag_ = N18_->isChecked();
    CleanCheckBox->setChecked(cleanFlag_);
}

void LogPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!documentCurrent_)
        widgets::runGuarded([this] { ReBitBtnClick(); });
    else if (hasOlderLinesWaiting())
        fillTimer_->start();
}

void LogPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden in the tray or behind another page for days: what is appended meanwhile must not
    // pile up in a text document nobody looks at.
    clearShown();
    documentCurrent_ = false;
}

void LogPage::showUpdate(LogReader::Update update) {
    if (!isVisible()) {
        clearShown();
        documentCurrent_ = false;
        return;
    }
    if (update.wholeFile)
        replaceShown(std::move(update));
    else
        appendShown(update);
    scrollToEnd();
}

// The newest lines at once, the older ones in pieces afterwards.
void LogPage::replaceShown(LogReader::Update update) {
    clearShown();
    if (update.earlierLinesHidden)
        showNote();
    const qsizetype newest = newestPieceStart(update.text);
    QTextCursor end(LogoMemo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(update.text.sliced(newest));
    // A copy of the older part alone: the whole read would otherwise stay allocated behind it.
    if (newest > 0)
        olderLinesWaiting_ = update.text.first(newest);
    if (hasOlderLinesWaiting() && isVisible())
        fillTimer_->start();
}

void LogPage::appendShown(const LogReader::Update& update) {
    dropOldest(update.dropFromStart);
    // A log that was shown whole gets the note once its first lines drop out.
    if (update.earlierLinesHidden && !noteShown_)
        showNote();
    if (!update.text.isEmpty()) {
        QTextCursor end(LogoMemo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(update.text);
    }
}

void LogPage::clearShown() {
    fillTimer_->stop();
    olderLinesWaiting_ = QString();
    LogoMemo->clear();
    noteShown_ = false;
}

void LogPage::showNote() {
    QTextCursor start(LogoMemo->document());
    start.insertText(LogReader::earlierLinesNote + u'\n');
    noteShown_ = true;
}

void LogPage::dropOldest(qsizetype characters) {
    // Waiting lines are older than those on the page, so they go first: dropping 5,000 with 3,000
    // waiting empties the queue and takes 2,000 from the page, after the note.
    const qsizetype waiting = std::min(characters, olderLinesWaiting_.size());
    olderLinesWaiting_.remove(0, waiting);
    characters -= waiting;
    if (characters <= 0)
        return;
    QTextCursor oldest(LogoMemo->document());
    oldest.setPosition(linesStart());
    // The document counts a final block separator that no cursor can pass, so the last valid
    // position is one less.
    const qsizetype last = LogoMemo->document()->characterCount() - 1;
    oldest.setPosition(static_cast<int>(std::min<qsizetype>(linesStart() + characters, last)), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void LogPage::putOlderPiece() {
    if (!hasOlderLinesWaiting() || !isVisible())
        return; // the next show goes on
    QScrollBar* bar = LogoMemo->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const qsizetype start = newestPieceStart(olderLinesWaiting_);
    QTextCursor cursor(LogoMemo->document());
    cursor.setPosition(linesStart());
    cursor.insertText(olderLinesWaiting_.sliced(start));
    if (start == 0)
        olderLinesWaiting_ = QString(); // truncating would keep the whole allocation
    else
        olderLinesWaiting_.truncate(start);
    if (atEnd)
        scrollToEnd();
    if (hasOlderLinesWaiting())
        fillTimer_->start();
}

// The extra one is the line break showNote() puts after the note.
int LogPage::linesStart() const {
    return noteShown_ ? static_cast<int>(LogReader::earlierLinesNote.size()) + 1 : 0;
}

void LogPage::scrollToEnd() {
    LogoMemo->moveCursor(QTextCursor::End);
    LogoMemo->verticalScrollBar()->setValue(LogoMemo->verticalScrollBar()->maximum());
}

bool LogPage::runBesideTheWindow(const std::function<void()>& work) {
    exporting_ = true;
    OutBitBtn->setEnabled(false);
    ClearBitbtn->setEnabled(false);
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception leaving the thread would end the program, so it is carried back and
        // rethrown on the calling thread.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop waiting;
    // Connected before the start. A worker that ends before exec() still ends the loop, since its
    // signal is queued to this thread.
    connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    worker->start();
    waiting.exec();
    // The loop also ends when the program is asked to end: the work finishes first, quietly.
    const bool finishedFirst = worker->isFinished();
    // Makes `failure` readable here and lets the thread object be destroyed; it blocks only if the
    // loop ended early.
    worker->wait();
    exporting_ = false;
    OutBitBtn->setEnabled(true);
    ClearBitbtn->setEnabled(true);
    // Thrown after the flag and buttons are restored, so a failed export can be tried again.
    if (failure)
        std::rethrow_exception(failure);
    return finishedFirst;
}

} // namespace tarvonel
