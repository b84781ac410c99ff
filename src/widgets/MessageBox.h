#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tarvonel::widgets {

// The program's message boxes: the questions answer Yes or No with No as the default, the
// messages carry one OK button. Button texts are those of a Simplified Chinese desktop.
enum class BoxIcon { Error, Question, Information, Warning };

void showMessage(QWidget* parent, const QString& text, const QString& caption, BoxIcon icon);
// True when the user answers Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& caption);

} // namespace tarvonel::widgets
