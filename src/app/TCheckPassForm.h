/*
 * Declares a password dialog whose answer goes into the ProgramState it is given, beside the
 * dialog's own result code, while a timer steps a small picture.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tarvonel {

struct ProgramState;

// The prompt that asks for the access password before the hidden window comes back.
class TCheckPassForm : public QDialog {
    Q_OBJECT
public:
    TCheckPassForm(ProgramState& state, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* AnimatedImage = nullptr;
    int currentFrame() const { return frame_; }

    void OkButtonClick();
    void CancelButtonClick();

    // About 15 frames a second: 1000 / 66 = 15.2.
    static constexpr int frameInterval = 66; // ms
    static constexpr int firstFrame = 6;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void nextFrame();

    // Held by reference, so the state must outlive the dialog.
    ProgramState& state_;
    QTimer* animation_ = nullptr;
    int frame_ = firstFrame;
};

} // namespace tarvonel
