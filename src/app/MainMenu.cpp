/*
 * Fills a menu bar from top to bottom and returns plain pointers to what it made. build goes
 * through small helpers, which create each object and give it the same short name as its MainMenu
 * field; separators are named too but have no field. No signal is connected here, so an item does
 * nothing until the caller wires it. The bar owns the menus and the menus own their actions, so
 * the pointers hold only while the bar lives.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "widgets/ImageLibrary.h"

namespace tarvonel {

using namespace widgets;

namespace {

// Means no icon; addItem tests for it before it asks ImageLibrary.
constexpr int noImage = -1;

// A menu's entry in the bar is a QAction of its own, so the name goes on both objects.
QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* addItem(QMenu* menu, const char* name, const QString& caption, int image = noImage,
                 const QKeySequence& shortcut = {}, const QString& hint = {}) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (image != noImage)
        item->setIcon(ImageLibrary::icon(image));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    // The status tip goes to the window's status bar while the item is highlighted; a menu shows
    // the tool tip only if its toolTipsVisible is on.
    if (!hint.isEmpty()) {
        item->setStatusTip(hint);
        item->setToolTip(hint);
    }
    return item;
}

QAction* addCheckItem(QMenu* menu, const char* name, const QString& caption, const QString& hint) {
    QAction* item = addItem(menu, name, caption, noImage, {}, hint);
    // Qt flips the check before it emits triggered, so a handler reads the new state with
    // isChecked().
    item->setCheckable(true);
    return item;
}

void addSeparator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

} // namespace

MainMenu MainMenu::build(QMenuBar* bar) {
    bar->setObjectName("MainMenu");
    MainMenu m;

    m.M1 = addMenu(bar, "M1", QStringLiteral("管理(&M)"));
    m.P1 = addItem(m.M1, "P1", QStringLiteral("进程(&P)"), ImageProcesses);
    m.C3 = addItem(m.M1, "C3", QStringLiteral("监控(&C)"), ImageMonitor);
    m.A4 = addItem(m.M1, "A4", QStringLiteral("程序(&A)"), ImageProgram);
    addSeparator(m.M1, "N15");
    m.L1 = addItem(m.M1, "L1", QStringLiteral("日志(&L)"), ImageLog);
    addSeparator(m.M1, "N12");
    m.X2 = addItem(m.M1, "X2", QStringLiteral("退出(&X)"), ImageExit, QKeySequence(Qt::ALT | Qt::Key_F4));

    m.T1 = addMenu(bar, "T1", QStringLiteral("控制(&T)"));
    m.R2 = addItem(m.T1, "R2", QStringLiteral("刷新进程(&R)"), ImageRefresh, QKeySequence(Qt::Key_F5));
    // A shortcut works across the whole window by default, but a focused line edit takes Delete
    // for its own text first.
    m.K1 = addItem(m.T1, "K1", QStringLiteral("杀进程(&K)"), noImage, QKeySequence(Qt::Key_Delete));
    m.D3 = addItem(m.T1, "D3", QStringLiteral("杀进程并删文件(&D)"), ImageKillAndDelete,
                   QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addSeparator(m.T1, "N14");
    m.S4 = addItem(m.T1, "S4", QStringLiteral("保存进程(&S)"), ImageSave);
    m.P3 = addItem(m.T1, "P3", QStringLiteral("打印进程(&P)"), ImagePrint);
    addSeparator(m.T1, "N19");
    m.P6 = addItem(m.T1, "P6", QStringLiteral("文件属性(&P)"));
    addSeparator(m.T1, "N22");
    m.C4 = addItem(m.T1, "C4", QStringLiteral("清空日志文档(&C)"));
    m.E1 = addItem(m.T1, "E1", QStringLiteral("导出日志文档(&E)"));

    m.S2 = addMenu(bar, "S2", QStringLiteral("设置(&S)"));
    m.S3 = addItem(m.S2, "S3", QStringLiteral("系统设置(&S)"), ImageSettings);
    m.P2 = addItem(m.S2, "P2", QStringLiteral("打印设置(&P)"));
    addSeparator(m.S2, "N17");
    // SetupPage::attachMenuItems later sets the checks of T2, N20 and R4 from the program's flags.
    m.T2 = addCheckItem(m.S2, "T2", QStringLiteral("总在最顶(&T)"), QStringLiteral("让窗体总在最上面"));
    m.N20 = addCheckItem(m.S2, "N20", QStringLiteral("安全设置(&F)"), QStringLiteral("激活主窗体要求口令"));
    m.N18 = addCheckItem(m.S2, "N18", QStringLiteral("退出清空(&C)"), QStringLiteral("退出系统清空日志文档"));
    m.R4 = addCheckItem(m.S2, "R4", QStringLiteral("随计算机启动而运行(&R)"), QStringLiteral("程序随计算机启动而运行"));

    m.H1 = addMenu(bar, "H1", QStringLiteral("帮助(&H)"));
    m.N13 = addItem(m.H1, "N13", QStringLiteral("帮助主题(&I)"), ImageHelp);
    m.M2 = addItem(m.H1, "M2", QStringLiteral("给我写信(&M)"));
    m.U1 = addItem(m.H1, "U1", QStringLiteral("我的主页(&U)"));
    addSeparator(m.H1, "N16");
    m.A5 = addItem(m.H1, "A5", QStringLiteral("关于(&A)"), ImageAbout);
    return m;
}

} // namespace tarvonel
