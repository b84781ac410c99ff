/*
 * Keeps its value as plain text in the line edit and turns it into a number just for stepping.
 */
#include "widgets/SpinEdit.h"

#include <QLineEdit>

#include <algorithm>

namespace tarvonel::widgets {

SpinEdit::SpinEdit(int minimum, int maximum, int value, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QString::number(value));
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
}

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

void SpinEdit::stepBy(int steps) {
    bool ok = false;
    // Text that is no number counts as the minimum: with a range of 1 to 10000, one step up from
    // "abc" gives 2. The sum is 64-bit, so a typed 2147483647 plus a step is clamped instead of
    // overflowing int.
    const long long current = text().trimmed().toLongLong(&ok);
    const long long base = ok ? current : minimum_;
    setText(QString::number(std::clamp<long long>(base + steps, minimum_, maximum_)));
    selectAll();
}

QValidator::State SpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

void SpinEdit::fixup(QString&) const {}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (!isEnabled() || isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

} // namespace tarvonel::widgets
