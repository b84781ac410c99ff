#include "app/DesktopTrayMenu.h"

#include "app/TrayMenu.h"
#include "widgets/ErrorGuard.h"

namespace tarvonel {

using namespace widgets;

DesktopTrayMenu::DesktopTrayMenu(const TrayMenu& drawn, QWidget* parent) : QMenu(parent) {
    setObjectName("DesktopTrayMenu");
    for (QAction* source : {drawn.N5, drawn.C1, drawn.N4, drawn.N8, drawn.S1, drawn.N6, drawn.A2, drawn.N7, drawn.X1}) {
        auto* item = new QAction(this);
        item->setObjectName(source->objectName());
        if (source == drawn.N6 || source == drawn.N7) {
            item->setSeparator(true); // drawn there; a desktop would show an empty, clickable item
        } else {
            item->setText(source->text());
            item->setIcon(source->icon());
            // Not the menu as the context: a menu cuts every connection of an item it lets go.
            connectGuarded(item, &QAction::triggered, item, [this, source] {
                if (chosen)
                    chosen(source);
            });
        }
        items_.push_back(item);
    }
    for (QAction* item : items_)
        addAction(item);
}

void DesktopTrayMenu::offerCommands(bool offered) {
    if (offered == offersCommands())
        return;
    for (QAction* item : items_) {
        removeAction(item);
        if (offered || item->objectName() == QLatin1String("N5"))
            addAction(item);
    }
}

} // namespace tarvonel
