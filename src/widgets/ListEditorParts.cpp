#include "widgets/ListEditorParts.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/ImageLibrary.h"
#include "widgets/OwnerDrawnListBox.h"

namespace tarvonel::widgets {

ListGroup makeListGroup(QWidget* page, const char* groupName, const char* listName, const RowLayout& layout) {
    ListGroup made;
    made.group = makeGroupBox(page, groupName, QStringLiteral(" 应用程序 "));
    made.group->setFixedWidth(208);
    made.list = new OwnerDrawnListBox(layout, made.group);
    made.list->setObjectName(QString::fromLatin1(listName));
    made.list->setFont(listBoxFont());
    // A screen reader names the list as a person sees it: by its group's caption.
    made.list->setAccessibleName(made.group->title().trimmed());
    setHint(made.list, QStringLiteral("点击鼠标右键选择菜单"));
    auto* groupLayout = new QVBoxLayout(made.group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->addWidget(made.list);
    return made;
}

QAction* addPopupItem(QMenu* menu, const char* name, const QString& caption, int image,
                      const QList<QKeySequence>& keys) {
    QAction* item = menu->addAction(ImageLibrary::icon(image), caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcuts(keys);
    return item;
}

QAction* makeDelInListAction(QObject* owner, const char* name) {
    // Having an owner does not make the key work: the action must also be added to a widget, and
    // its shortcut context is still Qt's default.
    auto* action = new QAction(owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(QKeySequence(Qt::Key_Delete));
    return action;
}

QHBoxLayout* editorButtonRow(const QList<QPushButton*>& buttons) {
    // The row has no parent yet; the layout it is inserted into takes ownership.
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(60);
        row->addWidget(button);
    }
    return row;
}

} // namespace tarvonel::widgets
