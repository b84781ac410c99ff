// The owner-drawn list box the monitor and program pages share, as each page lays out its rows.
#include "widgets/OwnerDrawnListBoxTest.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTest>

#include "app/TProcessForm.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "support/ProgramFolder.h"
#include "updater/ProgramPage.h"
#include "widgets/OwnerDrawnListBox.h"
#include "widgets/RowLabel.h"

using namespace tarvonel;

namespace {

constexpr int rowHeight = 16;

// The rectangle that holds every pixel that differs from `background` in the given columns.
QRect inkIn(const QImage& image, const QRect& area, QRgb background) {
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The label as it looks when nothing cuts it: drawn alone, in the font the rows use, with room
// above and below.
QRect wholeLabelInk(const QFont& listFont, const QString& text, int width) {
    const widgets::RowLabelFit fit = widgets::fitRowLabel(listFont, rowHeight);
    QImage image(width, 3 * rowHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(fit.font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, rowHeight + fit.baseline), text);
    painter.end();
    return inkIn(image, image.rect(), qRgb(255, 255, 255)).translated(0, -rowHeight);
}

} // namespace

void OwnerDrawnListBoxTest::rowLabelsStayWholeInsideTheirRows_data() {
    QTest::addColumn<bool>("monitor");
    QTest::newRow("monitor page") << true;
    QTest::newRow("program page") << false;
}

// Every row shows its whole label, the last as much as the others: from the top of the Chinese
// characters to the bottom of the descenders, none of it cut by the row's edge or by the next row.
void OwnerDrawnListBoxTest::rowLabelsStayWholeInsideTheirRows() {
    QFETCH(bool, monitor);
    ProgramFolder folder;
    const QString program = folder.makeFile("watched");
    const QStringList labels = {QStringLiteral("看门程序 gjpqy"), QStringLiteral("第二个 Typing"),
                                QStringLiteral("/opt/體_jumpy 123")};
    QString control = QStringLiteral("[Control]\nAppNum=3\n");
    QString updates = QStringLiteral("[Program]\nAppNum=3\n");
    for (int i = 0; i < labels.size(); ++i) {
        control += QStringLiteral("App%1=%2\nText%1=%3\n").arg(i).arg(program, labels[i]);
        updates +=
            QStringLiteral("AppS%1=%2\nAppD%1=%3\nText%1=%4\n").arg(i).arg(program, folder.dir.path() + "/", labels[i]);
    }
    const QString ini = control + updates;
    folder.writeSettings(ini);
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    QListView* list = monitor ? static_cast<QListView*>(form.ControlTabSheet->AppListBox)
                              : static_cast<QListView*>(form.ProgramTabSheet->AppListBox1);
    form.selectPage(monitor ? static_cast<QWidget*>(form.ControlTabSheet) : form.ProgramTabSheet);
    list->clearSelection();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(list->visualRect(list->model()->index(labels.size() - 1, 0)).height() > 0);
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int labelLeft = list->visualRect(list->model()->index(0, 0)).left() +
                          (monitor ? 2 * 32 - 15 : 32 - 5); // the system's standard icon width is 32
    const QRgb background = list->palette().color(QPalette::Base).rgb();
    for (int row = 0; row < labels.size(); ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QCOMPARE(rect.height(), rowHeight);
        const QRect seen =
            inkIn(shown, QRect(labelLeft, rect.top(), rect.right() - labelLeft + 1, rowHeight), background)
                .translated(-labelLeft, -rect.top());
        const QRect whole = wholeLabelInk(list->font(), labels[row], rect.right() - labelLeft + 1);
        QVERIFY2(whole.top() >= 0 && whole.bottom() < rowHeight, qPrintable(labels[row]));
        QCOMPARE(seen, whole);
    }
}
