#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tarvonel {

struct ProgramState;

// The page "设置": start with the system, stay on top, and the access password.
class SetupPage : public QWidget {
    Q_OBJECT
public:
    SetupPage(ProgramState& state, QWidget* parent = nullptr);

    QCheckBox* StartCheckBox = nullptr;
    QCheckBox* StayAtTopCheckBox = nullptr;
    QGroupBox* PassGroupBox = nullptr;
    QCheckBox* OpenPassCheckBox = nullptr;
    QLineEdit* OldPassEdit = nullptr;
    QLineEdit* NewPassEdit = nullptr;
    QLineEdit* RepPassEdit = nullptr;
    QPushButton* OKPassButton = nullptr;

    // The menu items that mirror the page's check boxes, and how the window applies "stay on top".
    void attachMenuItems(QAction* R4, QAction* T2, QAction* N20, std::function<void()> setTop);

    // Runs after the lock was turned on or off, so the tray menu follows.
    std::function<void()> lockChanged;

    void StartCheckBoxClick();
    void R4Click();
    void StayAtTopCheckBoxClick();
    void T2Click();
    void OpenPassCheckBoxClick();
    void N20Click();
    void OKPassButtonClick();

private:
    ProgramState& state_;
    QAction* R4_ = nullptr;
    QAction* T2_ = nullptr;
    QAction* N20_ = nullptr;
    std::function<void()> setTop_;
};

} // namespace tarvonel
