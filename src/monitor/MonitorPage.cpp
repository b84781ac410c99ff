#include "monitor/MonitorPage.h"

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

#include "monitor/MonitorList.h"
#include "widgets/Controls.h"
#include "widgets/PageContext.h"
#include "widgets/ShortcutRouter.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"
#include "widgets/Fonts.h"
#include "widgets/SpinEdit.h"
#include "widgets/TimedControls.h"

namespace tarvonel {

using namespace widgets;

MonitorPage::MonitorPage(MonitorList& list, PageContext& context, ProcessPage& processes, QWidget* parent)
    : QWidget(parent), list_(list), context_(context), processes_(processes) {
    setObjectName("MonitorPage");

    GroupBox = makeGroupBox(this, "GroupBox", QStringLiteral(" 应用程序 "));
    GroupBox->setFixedWidth(208);
    AppListBox = new QListView(GroupBox);
    AppListBox->setObjectName("AppListBox");
    AppListBox->setModel(&list_);
    AppListBox->setFont(listBoxFont());
    AppListBox->setUniformItemSizes(true);
    AppListBox->setMouseTracking(true);
    AppListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHint(AppListBox, QStringLiteral("点击鼠标右键选择菜单"));
    auto* groupLayout = new QVBoxLayout(GroupBox);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->addWidget(AppListBox);

    auto* editor = new QWidget(this);
    AppEdit = makeEdit(editor, "AppEdit", QStringLiteral("应用程序"));
    auto* label1 = makeLabel(editor, "Label1", QStringLiteral("程序(&P):"), AppEdit);
    OpenAppBut = makeGlyphButton(editor, "OpenAppBut", ImageOpen, QStringLiteral("浏览"));
    TextEdit = makeEdit(editor, "TextEdit", QStringLiteral("用来在左边栏中显示的文字标签"));
    auto* label2 = makeLabel(editor, "Label2", QStringLiteral("标签(&T):"), TextEdit);

    GroupB = makeGroupBox(editor, "GroupB", QStringLiteral(" 状态设置 "));
    OpenRadioButton = makeRadioButton(GroupB, "OpenRadioButton", QStringLiteral("打开"));
    CloseRadioButton = makeRadioButton(GroupB, "CloseRadioButton", QStringLiteral("关闭"));
    OpenRadioButton->setChecked(true);
    auto* label3 = makeLabel(GroupB, "Label3", QStringLiteral("注意:"));
    label3->setStyleSheet("color: red;");
    auto* label4 = makeLabel(GroupB, "Label4",
                             QStringLiteral("打开:发现应用程序未运行则运行\n\n关闭:发现应用程序已运行则关闭"));
    label4->setStyleSheet("color: blue;");
    auto* modeLayout = new QGridLayout(GroupB);
    modeLayout->setContentsMargins(6, 4, 6, 4);
    modeLayout->addWidget(OpenRadioButton, 0, 0);
    modeLayout->addWidget(CloseRadioButton, 1, 0);
    modeLayout->addWidget(label3, 0, 1, Qt::AlignTop);
    modeLayout->addWidget(label4, 0, 2, 2, 1);
    modeLayout->setColumnStretch(2, 1);

    AppRunTimeCheckBox = makeCheckBox(editor, "AppRunTimeCheckBox", QStringLiteral("定时监控"),
                                      QStringLiteral("定时监控进程"));
    AppRunTimeEdit = new SpinEdit(1, 10000, 10, editor);
    AppRunTimeEdit->setObjectName("AppRunTimeEdit");
    setHint(AppRunTimeEdit, QStringLiteral("1-10000秒"));
    installAppEditKeyPress(AppRunTimeEdit);
    AppRunTimeEdit->setFixedWidth(64);
    AppRunTimeEdit->setEnabled(false);
    AppRunTimeL = makeLabel(editor, "AppRunTimeL", QStringLiteral("秒"));
    AppRunTimeL->setEnabled(false);

    OkButton = makeButton(editor, "OkButton", QStringLiteral("确定(&O)"));
    CancelButton = makeButton(editor, "CancelButton", QStringLiteral("取消(&C)"));
    CancelButton->setEnabled(false);
    AddButton = makeButton(editor, "AddButton", QStringLiteral("增加(&A)"));
    DelButton = makeButton(editor, "DelButton", QStringLiteral("删除(&D)"));

    auto* editorLayout = new QGridLayout(editor);
    editorLayout->setContentsMargins(8, 8, 8, 8);
    editorLayout->setVerticalSpacing(6);
    editorLayout->addWidget(label1, 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(AppEdit, 1);
    pathRow->addWidget(OpenAppBut);
    editorLayout->addLayout(pathRow, 0, 1);
    editorLayout->addWidget(label2, 1, 0);
    editorLayout->addWidget(TextEdit, 1, 1);
    editorLayout->addWidget(GroupB, 2, 0, 1, 2);
    auto* timerRow = new QHBoxLayout;
    timerRow->addWidget(AppRunTimeCheckBox);
    timerRow->addWidget(AppRunTimeEdit);
    timerRow->addWidget(AppRunTimeL);
    timerRow->addStretch(1);
    editorLayout->addLayout(timerRow, 3, 0, 1, 2);
    editorLayout->setRowStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {OkButton, CancelButton, AddButton, DelButton}) {
        button->setMinimumWidth(60);
        buttons->addWidget(button);
    }
    editorLayout->addLayout(buttons, 5, 0, 1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(GroupBox);
    layout->addWidget(editor, 1);

    setTabOrder(AppListBox, AppEdit);
    setTabOrder(AppEdit, TextEdit);
    setTabOrder(TextEdit, OpenRadioButton);
    setTabOrder(OpenRadioButton, CloseRadioButton);
    setTabOrder(CloseRadioButton, AppRunTimeCheckBox);
    setTabOrder(AppRunTimeCheckBox, AppRunTimeEdit);
    setTabOrder(AppRunTimeEdit, OkButton);
    setTabOrder(OkButton, CancelButton);
    setTabOrder(CancelButton, AddButton);
    setTabOrder(AddButton, DelButton);
    setTabOrder(DelButton, OpenAppBut);

    AppRunTimer = new QTimer(this);
    AppRunTimer->setObjectName("AppRunTimer");
    AppRunTimer->setInterval(10000);

    connectGuarded(AppRunTimeCheckBox, &QCheckBox::toggled, this, [this](bool) { AppRunTimeCheckBoxClick(); });
    connectGuarded(AppRunTimeEdit, &SpinEdit::textChanged, this, [this](const QString&) { AppRunTimeEditChange(); });
    connectGuarded(AppRunTimer, &QTimer::timeout, this, [this] { AppRunTimerTimer(); });
}

void MonitorPage::routeShortcuts(ShortcutRouter&) {}

void MonitorPage::showEntry(int row) {
    const MonitorEntry& entry = list_.at(row);
    AppEdit->setText(entry.path);
    TextEdit->setText(entry.label);
    if (entry.mode == QLatin1String(monitorModeOpen))
        OpenRadioButton->setChecked(true);
    else
        CloseRadioButton->setChecked(true);
}

void MonitorPage::AppRunTimeCheckBoxClick() {
    applyTimedControls(AppRunTimeCheckBox, AppRunTimeEdit, AppRunTimeL, AppRunTimer);
}

void MonitorPage::AppRunTimeEditChange() {
    if (!correctIntervalText(AppRunTimeEdit))
        AppRunTimeCheckBoxClick();
}

void MonitorPage::AppRunTimerTimer() {
    // The monitor pass comes with the monitor itself.
}

} // namespace tarvonel
