/*
 * Asks for a password, compares it with the stored digest and leaves the answer in the shared
 * ProgramState. The constructor builds the controls and starts the picture's timer, and showing
 * the dialog puts the cursor in the edit. A match sets the flags and accepts; a mismatch keeps the
 * dialog open for another try. The caller reads UnlockedFlag once exec() returns, so the flags are
 * set before the dialog ends.
 */
#include "app/TCheckPassForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/Password.h"
#include "app/ProgramState.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"
#include "widgets/Fonts.h"
#include "widgets/ImageLibrary.h"
#include "widgets/MessageBox.h"
#include "widgets/PromptAnimation.h"

namespace tarvonel {

using namespace widgets;

TCheckPassForm::TCheckPassForm(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName("CheckPassForm");
    setWindowTitle(QStringLiteral("密码检测"));
    // Owned by no window, it would otherwise show the desktop's generic icon.
    setWindowIcon(ImageLibrary::programIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());
    setFixedSize(291, 112);

    AnimatedImage = new QLabel(this);
    AnimatedImage->setObjectName("AnimatedImage");
    AnimatedImage->setFixedSize(32, 32);
    Label1 = new QLabel(QStringLiteral("请输入密码:"), this);
    Label1->setObjectName("Label1");
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName("PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    OkButton = makeButton(this, "OkButton", QStringLiteral("确定(&O)"));
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);
    CancelButton = makeButton(this, "CancelButton", QStringLiteral("取消(&C)"));
    // With auto-default on, Cancel would become the default button on gaining focus, and Enter
    // would then cancel.
    CancelButton->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(AnimatedImage, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(PasswordEdit, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    animation_ = new QTimer(this);
    animation_->setInterval(frameInterval);
    connectGuarded(animation_, &QTimer::timeout, this, [this] { nextFrame(); });
    connectGuarded(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connectGuarded(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    // The starting frame is drawn here because the timer's first tick comes only after 66 ms and
    // already moves on to the next one.
    AnimatedImage->setPixmap(promptAnimationFrame(frame_));
    animation_->start();
    FormCreate();
}

void TCheckPassForm::FormCreate() { PasswordEdit->clear(); }

void TCheckPassForm::FormActivate() { PasswordEdit->setFocus(Qt::OtherFocusReason); }

void TCheckPassForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TCheckPassForm::nextFrame() {
    // The modulo takes the last index back to 0, so the index stays below the frame count and the
    // cycle also covers the frames before the starting one.
    frame_ = (frame_ + 1) % promptAnimationFrameCount;
    AnimatedImage->setPixmap(promptAnimationFrame(frame_));
}

void TCheckPassForm::OkButtonClick() {
    if (passwordMatches(PasswordEdit->text(), state_.PasswordDigest)) {
        state_.UnlockedFlag = true;
        state_.TrayMenuOpensOnRightClick = true;
        accept();
        return;
    }
    showMessage(this, QStringLiteral("密码错误!"), QStringLiteral("错误"), BoxIcon::Error);
    state_.UnlockedFlag = false;
    PasswordEdit->setFocus(Qt::OtherFocusReason);
}

// Esc and the title bar's close button reach reject() without this handler and leave UnlockedFlag
// as it was: false, since N5Click opens the prompt only while it is false.
void TCheckPassForm::CancelButtonClick() {
    state_.UnlockedFlag = false;
    reject();
}

} // namespace tarvonel
