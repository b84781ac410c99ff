#pragma once

class QFileDialog;
class QWidget;

namespace tarvonel::widgets {

// The save dialog of a text file ("文本文件(*.txt)"), named `name`. The overwrite question is the
// program's own, asked once the text is ready, so the dialog asks none.
QFileDialog* makeTextSaveDialog(QWidget* parent, const char* name);

} // namespace tarvonel::widgets
