#include "processes/ReportCommands.h"

#include <QWidget>

namespace tarvonel {

ReportCommands::ReportCommands(ProcessPage& page, platform::Os& os, QWidget* owner)
    : QObject(owner), page_(page), os_(os), owner_(owner) {}

void ReportCommands::SaveBitBtnClick() {}
void ReportCommands::PrintBitBtnClick() {}
void ReportCommands::PrintSetupBitBtnClick() {}

} // namespace tarvonel
