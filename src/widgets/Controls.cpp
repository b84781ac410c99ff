/*
 * Builds the program's standard controls and moves the focus on when Enter is pressed in some of
 * them. A factory creates its control under a parent, which owns and deletes it, then sets the
 * object name and, where it takes a hint that is not empty, the hint. Edits, check boxes and radio
 * buttons are also given the shared key filter, which hands the control that got the key to
 * focusNextControl. Push buttons and glyph buttons are left without it.
 */
#include "widgets/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "widgets/ImageLibrary.h"

namespace tarvonel::widgets {

namespace {

// Holds no state of its own: one instance can serve many controls, as Qt passes in the one that
// got the event.
class AppEditKeyPress : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main key as Key_Return and the keypad's as Key_Enter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    focusNextControl(widget);
        }
        // False passes the key on to the control, so a line edit still emits returnPressed, though
        // the focus may already have moved.
        return false;
    }
};

} // namespace

void setHint(QWidget* control, const QString& hint) {
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        setHint(button, hint);
    return button;
}

QToolButton* makeGlyphButton(QWidget* parent, const char* name, int image, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(ImageLibrary::icon(image));
    // Strong focus adds focus by click; a tool button takes only Tab focus by default.
    button->setFocusPolicy(Qt::StrongFocus);
    setHint(button, hint);
    // It shows no text: a screen reader names it by its hint.
    button->setAccessibleName(hint);
    return button;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        setHint(box, hint);
    installAppEditKeyPress(box);
    return box;
}

QRadioButton* makeRadioButton(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        setHint(button, hint);
    installAppEditKeyPress(button);
    return button;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& hint) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        setHint(edit, hint);
    installAppEditKeyPress(edit);
    return edit;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The buddy gets the focus when the caption's mnemonic key is pressed.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QGroupBox* makeGroupBox(QWidget* parent, const char* name, const QString& caption) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

void installAppEditKeyPress(QWidget* control) {
    // The application object owns the filter. QPointer turns null when that is destroyed, so a
    // later application object gets a new filter instead of a dangling pointer.
    static QPointer<AppEditKeyPress> filter;
    if (!filter)
        filter = new AppEditKeyPress(qApp);
    control->installEventFilter(filter);
}

void focusNextControl(QWidget* from) {
    // The focus chain is a ring: coming back to the start means there is no other tab stop, and
    // the focus stays.
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        // Inner parts of a compound control (a spin edit's text field) pass their focus on; skip them.
        if (next->focusProxy() || from->isAncestorOf(next))
            continue;
        // TabFocus is one bit of the policy, so StrongFocus passes this test and ClickFocus does
        // not.
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible() &&
            next->window() == from->window()) {
            // With the Tab reason a line edit selects its text, as if Tab had been pressed.
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace tarvonel::widgets
