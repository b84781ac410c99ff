#include "versioninfo/FileVersionCommand.h"

#include "platform/Os.h"
#include "versioninfo/TMainForm.h"
#include "widgets/RunModal.h"

namespace tarvonel {

void openFileVersionWindow(QWidget* owner, platform::Os& os, const std::optional<QString>& chosenFile) {
    TMainForm form(os, chosenFile, owner);
    widgets::runModal(form);
}

} // namespace tarvonel
