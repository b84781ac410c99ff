#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

namespace tarvonel::widgets {

class OwnerDrawnListBox;
struct RowLayout;

// The parts the monitor and program pages share: each is a list of rows beside an editor of one row.

// The group " 应用程序 " at the page's left, holding the page's list box.
struct ListGroup {
    QGroupBox* group = nullptr;
    OwnerDrawnListBox* list = nullptr;
};
ListGroup makeListGroup(QWidget* page, const char* groupName, const char* listName, const RowLayout& layout);

// An item of a list's popup menu, with its picture and keys; the first key is the one shown.
QAction* addPopupItem(QMenu* menu, const char* name, const QString& caption, int image, const QList<QKeySequence>& keys);

// Del while the list has the focus belongs to the list, also when the menu's delete item is disabled:
// this action takes the key there, so the main menu's item with the same key does not.
QAction* makeDelInListAction(QObject* owner, const char* name);

// OK, Cancel, Add, Delete in a row under the editor.
QHBoxLayout* editorButtonRow(const QList<QPushButton*>& buttons);

} // namespace tarvonel::widgets
