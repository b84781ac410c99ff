#pragma once

#include <QMenu>

#include <functional>
#include <vector>

namespace tarvonel {

class TrayMenu;

// The tray menu as a StatusNotifier desktop gets it, to show it itself: the commands of the drawn
// menu in the same order, plain separators where that one draws its own, no banner. Such a desktop
// keeps the last menu it was given, so while the commands may not be offered they leave the menu;
// "进程(&P)" stays, which asks for the password: an empty menu would swallow the next click.
class DesktopTrayMenu : public QMenu {
    Q_OBJECT
public:
    explicit DesktopTrayMenu(const TrayMenu& drawn, QWidget* parent = nullptr);

    // Offers every command, or "进程(&P)" alone.
    void offerCommands(bool offered);
    bool offersCommands() const { return actions().size() > 1; }

    // Runs for the command chosen, with the drawn menu's item it stands for. A desktop may still
    // send a command of a menu it showed earlier; the receiver decides what it may do then.
    std::function<void(QAction* drawnItem)> chosen;

private:
    std::vector<QAction*> items_; // owned by the menu, in menu order, whether offered or not
};

} // namespace tarvonel
