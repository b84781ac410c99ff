// The smallest Qt tray program: an application, a tray icon and its menu, no window ever shown.
// bench/run_idle.sh measures it beside the real program, on the same display and tray, as the floor
// of what any Qt Widgets program idling in a tray keeps resident.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(picture)};
    QMenu menu;
    menu.addAction(QStringLiteral("显示"));
    menu.addAction(QStringLiteral("退出"), &app, &QCoreApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
