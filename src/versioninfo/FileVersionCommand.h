#pragma once

class QWidget;

namespace tarvonel {

class ProcessPage;

// "文件属性(&P)": the file version window, opened on the file of the row of the list used last.
void openFileVersionWindow(QWidget* owner, const ProcessPage& page);

} // namespace tarvonel
