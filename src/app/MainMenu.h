#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace tarvonel {

// The main menu's items, by their names; the window wires each to its handler.
struct MainMenu {
    QMenu* M1 = nullptr; // 管理(&M)
    QAction* P1 = nullptr;
    QAction* C3 = nullptr;
    QAction* A4 = nullptr;
    QAction* L1 = nullptr;
    QAction* X2 = nullptr;

    QMenu* T1 = nullptr; // 控制(&T)
    QAction* R2 = nullptr;
    QAction* K1 = nullptr;
    QAction* D3 = nullptr;
    QAction* S4 = nullptr;
    QAction* P3 = nullptr;
    QAction* P6 = nullptr;
    QAction* C4 = nullptr;
    QAction* E1 = nullptr;

    QMenu* S2 = nullptr; // 设置(&S)
    QAction* S3 = nullptr;
    QAction* P2 = nullptr;
    QAction* T2 = nullptr;
    QAction* N20 = nullptr;
    QAction* N18 = nullptr;
    QAction* R4 = nullptr;

    QMenu* H1 = nullptr; // 帮助(&H)
    QAction* N13 = nullptr;
    QAction* M2 = nullptr;
    QAction* U1 = nullptr;
    QAction* A5 = nullptr;

    // Fills the menu bar with every menu and item, captions, access keys, images, shortcuts and hints.
    static MainMenu build(QMenuBar* bar);
};

} // namespace tarvonel
