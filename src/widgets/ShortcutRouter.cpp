/*
 * An event filter on the whole application sees key presses before their widgets do and can run an
 * action in their place. Presses in other windows, or while a popup or a modal dialog is up, pass
 * through untouched. The add methods fill one list of routes. A press is looked up there from the
 * widget that receives it outwards through its parents, then among the routes without a scope, and
 * a match consumes the key.
 */
#include "widgets/ShortcutRouter.h"

#include <QAction>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace tarvonel::widgets {

namespace {

void keepForDisplayOnly(QAction* item) {
    // Qt would report two items with the same key as ambiguous and run neither: the router chooses.
    item->setShortcutContext(Qt::WidgetShortcut);
}

bool matches(const QAction* item, int keyWithModifiers) {
    // A route's action that has since been deleted arrives here as null, and a disabled one leaves
    // the key to the next match.
    if (!item || !item->isEnabled())
        return false;
    // A sequence of several strokes, such as Ctrl+K then Ctrl+S, never matches.
    for (const QKeySequence& sequence : item->shortcuts())
        if (sequence.count() == 1 && sequence[0].toCombined() == keyWithModifiers)
            return true;
    return false;
}

// Del and Ctrl+Del delete characters in an edit box that can be typed into: the box keeps them.
bool isEditingKey(const QWidget* widget, const QKeyEvent* key) {
    // Shift+Del and Alt+Del are not kept for the box, so they can still run a command.
    if (key->key() != Qt::Key_Delete || (key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)))
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return false;
}

} // namespace

ShortcutRouter::ShortcutRouter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

void ShortcutRouter::addPopupItem(QWidget* scope, QAction* item) {
    keepForDisplayOnly(item);
    routes_.push_back({scope, item});
}

void ShortcutRouter::addMainMenuItem(QAction* item) {
    keepForDisplayOnly(item);
    routes_.push_back({nullptr, item});
}

QAction* ShortcutRouter::find(QWidget* focus, int keyWithModifiers) const {
    // The nearest scope wins; within one scope, the route added first.
    for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        for (const Route& route : routes_)
            if (route.scope && route.scope == widget && matches(route.item, keyWithModifiers))
                return route.item;
    for (const Route& route : routes_)
        if (!route.scope && matches(route.item, keyWithModifiers))
            return route.item;
    return nullptr;
}

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_ || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEditingKey(widget, key))
        return false;
    // Without the keypad bit, a digit from the keypad equals the same digit in a shortcut.
    const int combined = key->key() | (key->modifiers() & ~Qt::KeypadModifier);
    QAction* item = find(widget, combined);
    if (!item)
        return false;
    // Repeats of a held key are consumed too, but trigger nothing.
    if (!key->isAutoRepeat())
        item->trigger();
    return true;
}

} // namespace tarvonel::widgets
