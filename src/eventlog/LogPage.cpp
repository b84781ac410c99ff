#include "eventlog/LogPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "eventlog/EventLog.h"
#include "eventlog/LogExport.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/MessageBox.h"

namespace tarvonel {

using namespace widgets;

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


    connectGuarded(ReBitBtn, &QPushButton::clicked, this, [this] { ReBitBtnClick(); });
    connectGuarded(ClearBitbtn, &QPushButton::clicked, this, [this] { ClearBitbtnClick(); });
    connectGuarded(OutBitBtn, &QPushButton::clicked, this, [this] { OutBitBtnClick(); });
    connectGuarded(CleanCheckBox, &QCheckBox::toggled, this, [this](bool) { CleanCheckBoxClick(); });
}

QFileDialog* LogPage::saveDialog() {
    // Made when first needed: a file dialog costs memory and a folder watcher from the moment it exists.
    if (!SaveDialog) {
        SaveDialog = new QFileDialog(this, QString(), QString(), QStringLiteral("文本文件(*.txt)"));
        SaveDialog->setObjectName("SaveDialog");
        SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog->setFileMode(QFileDialog::AnyFile);
        SaveDialog->setDefaultSuffix("txt");
        // The page asks its own overwrite question, with its own words.
        SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
        SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        SaveDialog->selectFile("logo.txt");
    }
    return SaveDialog;
}

void LogPage::attachCleanMenuItem(QAction* N18) {
    N18_ = N18;
    N18_->setChecked(cleanFlag_);
    connectGuarded(N18_, &QAction::triggered, this, [this](bool) { N18Click(); });
}

void LogPage::showStartText(const QString& text) { LogoMemo->setPlainText(text); }

void LogPage::ReBitBtnClick() {
    log_.close();
    std::optional<LogReader::Update> update;
    try {
        update = reader_.reload();
    } catch (const std::exception&) {
        // Unreadable now: show nothing rather than a stale page, and try afresh next time.
        reader_.reset();
        LogoMemo->clear();
        return;
    }
    if (!update) {
        LogoMemo->clear();
        return;
    }
    if (update->wholeFile) {
        LogoMemo->setPlainText(update->text);
    } else if (!update->text.isEmpty()) {
        QTextCursor end(LogoMemo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(update->text);
    }
    LogoMemo->moveCursor(QTextCursor::End);
    LogoMemo->verticalScrollBar()->setValue(LogoMemo->verticalScrollBar()->maximum());
    try {
        log_.reopen();
    } catch (const std::exception&) {
        // The log stays closed; the next line logged tries to open it again.
    }
}

void LogPage::ClearBitbtnClick() {
    if (askYesNo(this, QStringLiteral("真的要清空日志文件吗?"), QStringLiteral("注意"))) {
        LogoMemo->clear();
        reader_.reset();
        log_.empty();
    }
    ReBitBtnClick();
}

void LogPage::OutBitBtnClick() {
    QFileDialog* dialog = saveDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString target = dialog->selectedFiles().constFirst();
    dialog->selectFile(target); // the next export starts with the last name chosen
    try {
        if (os_.fileIdentity(target)) {
            if (!askYesNo(this, QStringLiteral("文件已存在,要覆盖吗?"), QStringLiteral("注意")))
                return;
        }
        exportLog(os_, target, linesOf(LogoMemo->toPlainText()), log_.path());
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

void LogPage::N18Click() {
    cleanFlag_ = N18_->isChecked();
    CleanCheckBox->setChecked(cleanFlag_);
}

} // namespace tarvonel
