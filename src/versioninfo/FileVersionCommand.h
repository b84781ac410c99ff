#pragma once

class QWidget;

namespace tarvonel {

class ProcessPage;

namespace platform {
class Os;
}

// "文件属性(&P)": the file version window, opened on the file of the row of the list used last.
void openFileVersionWindow(QWidget* owner, platform::Os& os, const ProcessPage& page);

} // namespace tarvonel
