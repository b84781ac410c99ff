#pragma once

#include <QObject>

class QWidget;

namespace tarvonel {

class ProcessPage;

namespace platform {
class Os;
}

// Saving and printing the process report, and the printer setup.
class ReportCommands : public QObject {
    Q_OBJECT
public:
    ReportCommands(ProcessPage& page, platform::Os& os, QWidget* owner);

    void SaveBitBtnClick();
    void PrintBitBtnClick();
    void PrintSetupBitBtnClick();

private:
    ProcessPage& page_;
    platform::Os& os_;
    QWidget* owner_;
};

} // namespace tarvonel
