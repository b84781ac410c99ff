/*
 * Builds the tray icon's popup menu and paints its banner and two separators over what the base
 * menu draws. The constructor adds the items in display order, and paintEvent then draws at fixed
 * pixel positions. Those positions hold only while the item height, top margin, spacer heights and
 * the order and number of visible items stay as they are. A change to one of them means working
 * out the separator lines again.
 */
#include "app/TrayMenu.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include "widgets/ImageLibrary.h"

namespace tarvonel {

using namespace widgets;

namespace {

// Fixed item heights, so the drawn separators stand at their documented places.
class TrayMenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // The base style still decides the width, so longer captions get their room; only the
        // height is replaced.
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem)
            result.setHeight(TrayMenu::itemHeight);
        return result;
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_MenuVMargin)
            return TrayMenu::topMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QAction* addCommand(QMenu* menu, const char* name, const QString& caption, int image) {
    QAction* item = menu->addAction(ImageLibrary::icon(image), caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// The place of an item with nothing of its own to show: the menu draws over it.
class DrawnItemSpace : public QWidget {
public:
    explicit DrawnItemSpace(int height) : height_(height) {}
    QSize sizeHint() const override { return {1, height_}; }

private:
    int height_;
};

QAction* addDrawnItem(QMenu* menu, const char* name, int height) {
    // The menu owns the action and the action owns its default widget, so both go with the menu.
    auto* item = new QWidgetAction(menu);
    item->setObjectName(QString::fromLatin1(name));
    auto* space = new DrawnItemSpace(height);
    space->setFixedHeight(height);
    // Mouse events pass through the spacer to the menu beneath it.
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    item->setDefaultWidget(space);
    menu->addAction(item);
    return item;
}

} // namespace

TrayMenu::TrayMenu(QWidget* parent) : QMenu(parent) {
    setObjectName("TrayPopupMenu");
    auto* style = new TrayMenuStyle;
    // setStyle does not take ownership, so the menu becomes the style's parent and frees it.
    style->setParent(this);
    setStyle(style);
    // Moves the items right by the banner's width, which leaves the left column free for
    // N10DrawItem.
    setContentsMargins(bannerWidth, 0, 0, 0);
    setMinimumWidth(140);

    // Being hidden, this action takes up no row, so N5 is the first item below topMargin.
    N10 = new QAction(this);
    N10->setObjectName("N10");
    N10->setVisible(false); // the banner is the menu's own left column
    addAction(N10);
    N5 = addCommand(this, "N5", QStringLiteral("进程(&P)"), ImageProcesses);
    setDefaultAction(N5);
    C1 = addCommand(this, "C1", QStringLiteral("监控(&C)"), ImageMonitor);
    N4 = addCommand(this, "N4", QStringLiteral("程序(&G)"), ImageProgram);
    N8 = addCommand(this, "N8", QStringLiteral("日志(&L)"), ImageLog);
    S1 = addCommand(this, "S1", QStringLiteral("设置(&S)"), ImageSettings);
    N6 = addDrawnItem(this, "N6", separatorHeight);
    A2 = addCommand(this, "A2", QStringLiteral("关于(&A)"), ImageAbout);
    N7 = addDrawnItem(this, "N7", separatorHeight);
    X1 = addCommand(this, "X1", QStringLiteral("退出(&X)"), ImageExit);
}

void TrayMenu::paintEvent(QPaintEvent* event) {
    // The base menu paints first; in the other order its background would cover the drawings.
    QMenu::paintEvent(event);
    QPainter painter(this);
    N10DrawItem(painter);
    N6DrawItem(painter);
    N7DrawItem(painter);
}

void TrayMenu::N10DrawItem(QPainter& painter) { painter.drawPixmap(0, 0, ImageLibrary::menuBanner()); }

// The end points are not drawn: the lines cover x = 32 to 126.
void TrayMenu::N6DrawItem(QPainter& painter) {
    // Five items stand above: 2 + 5 * 19 = 97 is the spacer's top, and half of its 16 pixels gives
    // y = 105. The grey line with a white one below it looks engraved.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(32, 105, 126, 105);
    painter.setPen(Qt::white);
    painter.drawLine(32, 106, 126, 106);
}

void TrayMenu::N7DrawItem(QPainter& painter) {
    // The first spacer ends at 97 + 16 = 113 and A2 at 132, so the middle of this spacer is 132 +
    // 8 = 140.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(32, 140, 126, 140);
    painter.setPen(Qt::white);
    painter.drawLine(32, 141, 126, 141);
}

} // namespace tarvonel
