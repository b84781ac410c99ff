#pragma once

#include <QObject>

#include <memory>

#include "processes/ProcessReport.h"

class QFileDialog;
class QPrinter;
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
    ~ReportCommands() override;

    void SaveBitBtnClick();
    void PrintBitBtnClick();
    void PrintSetupBitBtnClick();

    // Builds the report from the process list and refills the module list.
    void SaveToTxt();
    const QStringList& ProcReport() const { return report_.ProcReport; }

    QFileDialog* ProcSaveDialog = nullptr; // made by saveDialog()
    // The report's save dialog, made on first use.
    QFileDialog* saveDialog();

private:
    // The printer chosen in the setup, else one on the system's default printer (held by `fresh`);
    // none when no printer is installed or the chosen one is gone.
    QPrinter* currentPrinter(std::unique_ptr<QPrinter>& fresh);
    bool printRichEdit(QPrinter& printer);
    void showNoPrinter();

    ProcessPage& page_;
    platform::Os& os_;
    QWidget* owner_;
    ProcessReport report_;
    // The printer chosen in the printer setup, once one has been chosen; else printing takes the
    // system's default printer afresh each time.
    std::unique_ptr<QPrinter> chosen_;
};

} // namespace tarvonel
