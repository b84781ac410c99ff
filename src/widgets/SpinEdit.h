#pragma once

#include <QAbstractSpinBox>

namespace tarvonel::widgets {

// A spin edit whose text may be anything the user types: the page's change handler decides what
// to make of it (and corrects it), while the arrows step the number within the range.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);

    void setText(const QString& text);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    int minimum_;
    int maximum_;
};

} // namespace tarvonel::widgets
