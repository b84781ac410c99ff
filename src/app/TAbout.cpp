/*
 * Builds a small fixed-size dialog that shows the program's version, maker, home page and mail
 * address over one button that closes it. Its content is set once, in the constructor, from build
 * constants, so an open box has nothing to refresh.
 */
#include "app/TAbout.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BuildInfo.h"
#include "widgets/Controls.h"
#include "widgets/ErrorGuard.h"

namespace tarvonel {

TAbout::TAbout(QWidget* owner) : QDialog(owner) {
    setObjectName("About");
    setWindowTitle(QStringLiteral("关于 Tarvonel"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    setFixedSize(265, 116);
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    // Sized in pixels, not points, so the text keeps its proportion to the fixed 265 by 116 box
    // whatever the font DPI.
    font.setPixelSize(11);
    setFont(font);

    // A single arg() call with four values fills the places in one pass, so a % sequence inside a
    // value is not replaced again.
    Label1 = new QLabel(QStringLiteral("Tarvonel 进程管理工具 %1\n%2 版权所有\n%3\nE_Mail: %4")
                            .arg(QString::fromUtf8(build::version), QString::fromUtf8(build::makerName),
                                 QString::fromUtf8(build::homePage), QString::fromUtf8(build::mailAddress)),
                        this);
    Label1->setObjectName("Label1");
    Button1 = widgets::makeButton(this, "Button1", QStringLiteral("确定"));
    Button1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(Label1, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    widgets::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Closed boxes are hidden, not destroyed; the main window frees them when it goes.
void TAbout::Button1Click() { close(); }

} // namespace tarvonel
