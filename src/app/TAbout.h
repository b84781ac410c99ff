#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarvonel {

// The About box: shown without blocking; a new one at each use.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* owner);

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();
};

} // namespace tarvonel
