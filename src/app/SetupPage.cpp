/*
 * Lays out the settings page and keeps its check boxes, the matching menu items and the flags in
 * ProgramState equal. A change from either side goes to the flag first, then to the other control,
 * then to a callback where there is one. The page works on the caller's ProgramState, which must
 * outlive it. The password part checks the old password and then replaces the digest in that same
 * state.
 */
#include "app/SetupPage.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Password.h"
#include "app/ProgramState.h"
#include "widgets/MessageBox.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ImageLibrary.h"

namespace tarvonel {

using namespace widgets;

namespace {

QLineEdit* makePasswordEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = makeEdit(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setFixedWidth(160);
    return edit;
}

} // namespace

// Builds the controls but does not copy the flags into the check boxes. The menu items are not
// known yet either; attachMenuItems brings them.
SetupPage::SetupPage(ProgramState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("SetupPage");

    auto* strip = new QWidget(this);
    strip->setObjectName("DecorationStrip");
    strip->setFixedWidth(40);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(4, 8, 4, 8);
    stripLayout->setSpacing(16);
    for (int i = 0; i < ImageLibrary::decorationCount(); ++i) {
        auto* picture = new QLabel(strip);
        picture->setPixmap(ImageLibrary::decoration(i));
        stripLayout->addWidget(picture);
    }
    stripLayout->addStretch(1);

    StartCheckBox = makeCheckBox(this, "StartCheckBox", QStringLiteral("程序随计算机启动而运行(&C)"),
                                 QStringLiteral("程序随计算机启动而运行"));
    StayAtTopCheckBox = makeCheckBox(this, "StayAtTopCheckBox", QStringLiteral("让窗体总在最上面(&T)"),
                                     QStringLiteral("让窗体总在最上面"));

    PassGroupBox = makeGroupBox(this, "PassGroupBox", QStringLiteral(" 安全设置 "));
    OpenPassCheckBox = makeCheckBox(PassGroupBox, "OpenPassCheckBox", QStringLiteral("打开安全设置(&S)"),
                                    QStringLiteral("激活主窗体要求口令"));
    OldPassEdit = makePasswordEdit(PassGroupBox, "OldPassEdit");
    NewPassEdit = makePasswordEdit(PassGroupBox, "NewPassEdit");
    RepPassEdit = makePasswordEdit(PassGroupBox, "RepPassEdit");
    OKPassButton = makeButton(PassGroupBox, "OKPassButton", QStringLiteral("确定(&O)"));
    auto* passLayout = new QGridLayout(PassGroupBox);
    passLayout->setContentsMargins(16, 12, 16, 12);
    passLayout->setVerticalSpacing(10);
    passLayout->addWidget(OpenPassCheckBox, 0, 0, 1, 3);
    passLayout->addWidget(makeLabel(PassGroupBox, "OldPassLabel", QStringLiteral("旧密码:"), OldPassEdit), 1, 0);
    passLayout->addWidget(OldPassEdit, 1, 1);
    passLayout->addWidget(makeLabel(PassGroupBox, "NewPassLabel", QStringLiteral("新密码:"), NewPassEdit), 2, 0);
    passLayout->addWidget(NewPassEdit, 2, 1);
    passLayout->addWidget(makeLabel(PassGroupBox, "RepPassLabel", QStringLiteral("密码确认:"), RepPassEdit), 3, 0);
    passLayout->addWidget(RepPassEdit, 3, 1);
    // The button sits in the stretching column; the left alignment keeps it at its own width
    // beside the last field.
    passLayout->addWidget(OKPassButton, 3, 2, Qt::AlignLeft);
    passLayout->setColumnStretch(2, 1);

    auto* preferences = new QHBoxLayout;
    preferences->addWidget(StartCheckBox);
    preferences->addStretch(1);
    preferences->addWidget(StayAtTopCheckBox);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(8, 12, 12, 12);
    content->setSpacing(14);
    content->addLayout(preferences);
    content->addWidget(PassGroupBox);
    content->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    layout->addLayout(content, 1);

    // setTabOrder links one pair at a time, so the pairs must run from front to back; a control
    // put in between needs a pair on each side.
    setTabOrder(StartCheckBox, StayAtTopCheckBox);
    setTabOrder(StayAtTopCheckBox, OpenPassCheckBox);
    setTabOrder(OpenPassCheckBox, OldPassEdit);
    setTabOrder(OldPassEdit, NewPassEdit);
    setTabOrder(NewPassEdit, RepPassEdit);
    setTabOrder(RepPassEdit, OKPassButton);

    // The boxes use toggled, which also fires when code changes them; the menu items use
    // triggered, which setChecked does not fire. So a box handler can set its menu item without
    // being called back.
    connectGuarded(StartCheckBox, &QCheckBox::toggled, this, [this](bool) { StartCheckBoxClick(); });
    connectGuarded(StayAtTopCheckBox, &QCheckBox::toggled, this, [this](bool) { StayAtTopCheckBoxClick(); });
    connectGuarded(OpenPassCheckBox, &QCheckBox::toggled, this, [this](bool) { OpenPassCheckBoxClick(); });
    connectGuarded(OKPassButton, &QPushButton::clicked, this, [this] { OKPassButtonClick(); });
}

// Call once, with the flags already loaded and none of the actions null: the checks are copied
// from the flags here, and a second call would connect the handlers again.
void SetupPage::attachMenuItems(QAction* R4, QAction* T2, QAction* N20, std::function<void()> setTop) {
    R4_ = R4;
    T2_ = T2;
    N20_ = N20;
    setTop_ = std::move(setTop);
    R4_->setChecked(state_.StartFlag);
    T2_->setChecked(state_.StayAtTopFlag);
    N20_->setChecked(state_.LockFlag);
    connectGuarded(R4_, &QAction::triggered, this, [this](bool) { R4Click(); });
    connectGuarded(T2_, &QAction::triggered, this, [this](bool) { T2Click(); });
    connectGuarded(N20_, &QAction::triggered, this, [this](bool) { N20Click(); });
}

void SetupPage::StartCheckBoxClick() {
    state_.StartFlag = StartCheckBox->isChecked();
    // A box can be toggled before attachMenuItems has run, when there is no menu item to update.
    if (R4_)
        R4_->setChecked(state_.StartFlag);
}

void SetupPage::R4Click() {
    state_.StartFlag = R4_->isChecked();
    // If this changes the box, StartCheckBoxClick runs inside the call and sets the same values
    // again; the chain ends there.
    StartCheckBox->setChecked(state_.StartFlag);
}

void SetupPage::StayAtTopCheckBoxClick() {
    state_.StayAtTopFlag = StayAtTopCheckBox->isChecked();
    if (T2_)
        T2_->setChecked(state_.StayAtTopFlag);
    if (setTop_)
        setTop_();
}

void SetupPage::T2Click() {
    state_.StayAtTopFlag = T2_->isChecked();
    // Changing the box runs StayAtTopCheckBoxClick, which calls setTop_ as well, so setTop_ has to
    // bear two calls for one click.
    StayAtTopCheckBox->setChecked(state_.StayAtTopFlag);
    if (setTop_)
        setTop_();
}

// Turning the lock on gives LockFlag true, UnlockedFlag false and TrayMenuOpensOnRightClick false;
// turning it off gives the opposite. All three are set before lockChanged is called, so its
// receiver sees them agree.
void SetupPage::OpenPassCheckBoxClick() {
    state_.LockFlag = OpenPassCheckBox->isChecked();
    state_.UnlockedFlag = !state_.LockFlag;
    if (N20_)
        N20_->setChecked(state_.LockFlag);
    state_.TrayMenuOpensOnRightClick = state_.UnlockedFlag;
    if (lockChanged)
        lockChanged();
}

void SetupPage::N20Click() {
    state_.LockFlag = N20_->isChecked();
    state_.UnlockedFlag = !state_.LockFlag;
    // The box is set from the flag, and its own handler then runs too, so lockChanged can be
    // called twice for one click.
    OpenPassCheckBox->setChecked(state_.LockFlag);
    state_.TrayMenuOpensOnRightClick = state_.UnlockedFlag;
    if (lockChanged)
        lockChanged();
}

void SetupPage::OKPassButtonClick() {
    const QString oldText = OldPassEdit->text();
    const QString newText = NewPassEdit->text();
    // An empty new password passes when the repeat is empty too, and is hashed like any other.
    // Only the state in memory changes; nothing here writes the settings file.
    if (passwordMatches(oldText, state_.PasswordDigest) && newText == RepPassEdit->text()) {
        // A new password is never stored in the old, nearly reversible form.
        state_.PasswordDigest = storedFormOf(newText);
        // Reached only when storedFormOf has succeeded; if it throws, the old digest and the typed
        // text both stay.
        OldPassEdit->clear();
        NewPassEdit->clear();
        RepPassEdit->clear();
        showMessage(this, QStringLiteral("更改密码成功!"), QStringLiteral("恭喜"), BoxIcon::Information);
        return;
    }
    // Which of the two checks failed is not told.
    showMessage(this, QStringLiteral("更改密码错误!"), QStringLiteral("错误"), BoxIcon::Error);
    // The fields keep their text after a failure, and the focus returns to the first of them for
    // another try.
    OldPassEdit->setFocus(Qt::OtherFocusReason);
}

} // namespace tarvonel
