#pragma once

#include <QString>

class QWidget;
class QLabel;
class QPushButton;
class QToolButton;
class QCheckBox;
class QRadioButton;
class QLineEdit;
class QGroupBox;

namespace tarvonel::widgets {

// The hint of a control: shown as its tooltip and in the status bar's hint panel.
void setHint(QWidget* control, const QString& hint);

// Controls carry their documented names as object names, so tests and people find them.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
// A button showing only a picture of the image list.
QToolButton* makeGlyphButton(QWidget* parent, const char* name, int image, const QString& hint);
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QRadioButton* makeRadioButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint = {});
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy = nullptr);
QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& caption);

// Enter in an edit, spin edit, check box or radio button moves the focus to the next tab stop;
// the key itself goes on as usual.
void installAppEditKeyPress(QWidget* control);
// The next enabled, visible tab stop after `from` in the window's focus chain.
void focusNextControl(QWidget* from);

} // namespace tarvonel::widgets
