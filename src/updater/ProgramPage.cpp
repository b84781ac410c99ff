#include "updater/ProgramPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "updater/UpdateList.h"
#include "widgets/Controls.h"
#include "widgets/PageContext.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Fonts.h"
#include "widgets/ImageLibrary.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"

namespace tarvonel {

using namespace widgets;

ProgramPage::ProgramPage(UpdateList& list, PageContext& context, QWidget* parent)
    : QWidget(parent), list_(list), context_(context) {
    setObjectName("ProgramPage");

    GroupBox1 = makeGroupBox(this, "GroupBox1", QStringLiteral(" 应用程序 "));
    GroupBox1->setFixedWidth(208);
    AppListBox1 = new QListView(GroupBox1);
    AppListBox1->setObjectName("AppListBox1");
    AppListBox1->setModel(&list_);
    AppListBox1->setFont(listBoxFont());
    AppListBox1->setUniformItemSizes(true);
    AppListBox1->setMouseTracking(true);
    AppListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHint(AppListBox1, QStringLiteral("点击鼠标右键选择菜单"));
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->addWidget(AppListBox1);

    auto* editor = new QWidget(this);
    AppSEdit = makeEdit(editor, "AppSEdit", QStringLiteral("源端应用程序"));
    auto* sourceLabel = makeLabel(editor, "Label5", QStringLiteral("源程序(&S):"), AppSEdit);
    OpenAppSButton = makeGlyphButton(editor, "OpenAppSButton", ImageOpen, QStringLiteral("浏览"));
    AppDEdit = makeEdit(editor, "AppDEdit", QStringLiteral("目标端应用程序或路径"));
    auto* destinationLabel = makeLabel(editor, "Label6", QStringLiteral("目标程序或路径(&D):"), AppDEdit);
    OpenAppDButton = makeGlyphButton(editor, "OpenAppDButton", ImageOpen, QStringLiteral("浏览"));
    TagEdit = makeEdit(editor, "TagEdit", QStringLiteral("用来在左边栏中显示的文字标签"));
    auto* tagLabel = makeLabel(editor, "Label7", QStringLiteral("标签(&T):"), TagEdit);

    RemindGroupBox = makeGroupBox(editor, "GroupBox2", QStringLiteral(" 提醒设置 "));
    const QString remindHint = QStringLiteral("覆盖文件时是否要提醒");
    RemindRadioButton = makeRadioButton(RemindGroupBox, "RemindRadioButton", QStringLiteral("提醒覆盖"), remindHint);
    NoRemindRadioButton =
        makeRadioButton(RemindGroupBox, "NoRemindRadioButton", QStringLiteral("不提醒覆盖"), remindHint);
    NoRemindRadioButton->setChecked(true);
    auto* remindLayout = new QHBoxLayout(RemindGroupBox);
    remindLayout->setContentsMargins(6, 2, 6, 2);
    remindLayout->addWidget(RemindRadioButton);
    remindLayout->addWidget(NoRemindRadioButton);

    RunAppCheckBox = makeCheckBox(editor, "RunAppCheckBox", QStringLiteral("结束后运行"),
                                  QStringLiteral("覆盖后是否要运行"));
    AppTimeCheckBox = makeCheckBox(editor, "AppTimeCheckBox", QStringLiteral("定时监控"),
                                   QStringLiteral("定时监控更新程序"));
    AppTimeEdit = new SpinEdit(1, 10000, 10, editor);
    AppTimeEdit->setObjectName("AppTimeEdit");
    setHint(AppTimeEdit, QStringLiteral("1-10000秒"));
    installAppEditKeyPress(AppTimeEdit);
    AppTimeEdit->setFixedWidth(64);
    AppTimeEdit->setEnabled(false);
    ApptimeL = makeLabel(editor, "ApptimeL", QStringLiteral("秒"));
    ApptimeL->setEnabled(false);

    OkBitBtn = makeButton(editor, "OkBitBtn", QStringLiteral("确定(&O)"));
    CancelBitBtn = makeButton(editor, "CancelBitBtn", QStringLiteral("取消(&C)"));
    AddBitBtn = makeButton(editor, "AddBitBtn", QStringLiteral("增加(&A)"));
    DelBitBtn = makeButton(editor, "DelBitBtn", QStringLiteral("删除(&D)"));

    auto* editorLayout = new QGridLayout(editor);
    editorLayout->setContentsMargins(8, 6, 8, 6);
    editorLayout->setVerticalSpacing(4);
    auto pathRow = [](QLineEdit* edit, QToolButton* browse) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        return row;
    };
    editorLayout->addWidget(sourceLabel, 0, 0, 1, 2);
    editorLayout->addLayout(pathRow(AppSEdit, OpenAppSButton), 1, 0, 1, 2);
    editorLayout->addWidget(destinationLabel, 2, 0, 1, 2);
    editorLayout->addLayout(pathRow(AppDEdit, OpenAppDButton), 3, 0, 1, 2);
    editorLayout->addWidget(tagLabel, 4, 0);
    editorLayout->addWidget(TagEdit, 4, 1);
    editorLayout->addWidget(RemindGroupBox, 5, 0, 1, 2);
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(RunAppCheckBox);
    optionsRow->addStretch(1);
    optionsRow->addWidget(AppTimeCheckBox);
    optionsRow->addWidget(AppTimeEdit);
    optionsRow->addWidget(ApptimeL);
    editorLayout->addLayout(optionsRow, 6, 0, 1, 2);
    editorLayout->setRowStretch(7, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {OkBitBtn, CancelBitBtn, AddBitBtn, DelBitBtn}) {
        button->setMinimumWidth(60);
        buttons->addWidget(button);
    }
    editorLayout->addLayout(buttons, 8, 0, 1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox1);
    layout->addWidget(editor, 1);

    setTabOrder(AppListBox1, AppSEdit);
    setTabOrder(AppSEdit, AppDEdit);
    setTabOrder(AppDEdit, TagEdit);
    setTabOrder(TagEdit, RemindRadioButton);
    setTabOrder(RemindRadioButton, NoRemindRadioButton);
    setTabOrder(NoRemindRadioButton, RunAppCheckBox);
    setTabOrder(RunAppCheckBox, AppTimeCheckBox);
    setTabOrder(AppTimeCheckBox, AppTimeEdit);
    setTabOrder(AppTimeEdit, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
    setTabOrder(CancelBitBtn, AddBitBtn);
    setTabOrder(AddBitBtn, DelBitBtn);
    setTabOrder(DelBitBtn, OpenAppSButton);
    setTabOrder(OpenAppSButton, OpenAppDButton);

    AppTimer = new QTimer(this);
    AppTimer->setObjectName("AppTimer");
    AppTimer->setInterval(10000);

    connectGuarded(AppTimeCheckBox, &QCheckBox::toggled, this, [this](bool) { AppTimeCheckBoxClick(); });
    connectGuarded(AppTimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { AppTimeEditChange(); });
    connectGuarded(AppTimer, &QTimer::timeout, this, [this] { AppTimerTimer(); });
}

void ProgramPage::routeShortcuts(ShortcutRouter&) {}

void ProgramPage::showEntry(int row) {
    const UpdateEntry& entry = list_.at(row);
    AppSEdit->setText(entry.source);
    AppDEdit->setText(entry.destination);
    TagEdit->setText(entry.label);
}

void ProgramPage::AppTimeCheckBoxClick() { applyTimedControls(AppTimeCheckBox, AppTimeEdit, ApptimeL, AppTimer); }

void ProgramPage::AppTimeEditChange() {
    if (!correctIntervalText(AppTimeEdit))
        AppTimeCheckBoxClick();
}

void ProgramPage::AppTimerTimer() {
    // The update pass comes with the updater itself.
}

} // namespace tarvonel
