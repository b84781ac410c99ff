#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tarvonel {

namespace platform {
class Os;
}

// "文件属性(&P)": the file version window, opened on `chosenFile` (the process page says which:
// the file of the row of the list used last), or empty with none.
void openFileVersionWindow(QWidget* owner, platform::Os& os, const std::optional<QString>& chosenFile);

} // namespace tarvonel
