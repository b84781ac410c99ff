#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QWidget;

namespace tarvonel::widgets {

// Decides which command a shortcut key runs in the main window: first the popup menu of the
// control that has the focus (and of its parents), then the main menu, whose shortcuts act in
// the whole window, edit boxes included (but Del and Ctrl+Del, which an edit box keeps to delete
// characters). The key then goes no further, and one press runs its
// command once. The actions keep their shortcuts for display only.
class ShortcutRouter : public QObject {
    Q_OBJECT
public:
    explicit ShortcutRouter(QWidget* window);

    // A popup menu's item: its shortcut acts while the focus is in `scope`.
    void addPopupItem(QWidget* scope, QAction* item);
    // A main-menu item: its shortcut acts anywhere in the window unless a popup item takes the key.
    void addMainMenuItem(QAction* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> scope; // empty for the main menu
        QPointer<QAction> item;
    };
    QAction* find(QWidget* focus, int keyWithModifiers) const;

    QWidget* window_;
    std::vector<Route> routes_;
};

} // namespace tarvonel::widgets
