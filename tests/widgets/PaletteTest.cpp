// Colours under a light and a dark palette, measured from the pixels the window shows: the monitor
// page's blue note and red warning stay readable (4.5:1 against the window), and the drawn gear and
// printer pictures keep a visible edge (3:1, as the guidelines ask of a picture's shape).
#include "widgets/PaletteTest.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <map>

#include "app/TProcessForm.h"
#include "monitor/MonitorPage.h"
#include "platform/Os.h"
#include "support/ProgramFolder.h"
#include "widgets/Contrast.h"
#include "widgets/ImageLibrary.h"

using namespace tarvonel;
using widgets::contrastRatio;

Q_DECLARE_METATYPE(QPalette)

namespace {

// A light palette as Qt's own style has it, and dark ones as dark desktop styles have them.
QPalette lightPalette(QColor window) { return QPalette(window); }

QPalette darkPalette(QColor window) {
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, window.darker(120));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

void addPalettes() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light #efefef") << lightPalette(QColor(0xef, 0xef, 0xef));
    QTest::newRow("white") << lightPalette(Qt::white);
    QTest::newRow("dark #353535") << darkPalette(QColor(0x35, 0x35, 0x35));
    QTest::newRow("dark #242424") << darkPalette(QColor(0x24, 0x24, 0x24));
}

// The application's palette for the life of the object.
class AppPalette {
public:
    explicit AppPalette(const QPalette& palette) : previous_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~AppPalette() { QApplication::setPalette(previous_); }
    AppPalette(const AppPalette&) = delete;
    AppPalette& operator=(const AppPalette&) = delete;

private:
    QPalette previous_;
};

// The colour most pixels of the picture have: the background behind a text.
QColor commonest(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    return QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
}

// The pixel that stands furthest from the background: a fully covered pixel of a stroke of the text.
QColor strongest(const QImage& image, const QColor& background) {
    QColor best = background;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            if (contrastRatio(pixel, background) > contrastRatio(best, background))
                best = pixel;
        }
    return best;
}

} // namespace

void PaletteTest::contrastIsMeasuredAsTheGuidelinesDo() {
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448);
    QCOMPARE(qRound(contrastRatio(Qt::blue, QColor(0x35, 0x35, 0x35)) * 100), 143);
    QCOMPARE(contrastRatio(Qt::red, Qt::red), 1.0);
    // What the notes get: the colour itself where it is readable, else its hue moved just enough.
    QCOMPARE(widgets::readableOn(Qt::blue, Qt::white), QColor(Qt::blue));
    const QColor lighter = widgets::readableOn(Qt::blue, QColor(0x35, 0x35, 0x35));
    QVERIFY(contrastRatio(lighter, QColor(0x35, 0x35, 0x35)) >= 4.5);
    QCOMPARE(lighter.hue(), QColor(Qt::blue).hue());
}

void PaletteTest::notesKeepTheirMeaningAndAreReadable_data() { addPalettes(); }

void PaletteTest::notesKeepTheirMeaningAndAreReadable() {
    QFETCH(QPalette, palette);
    ProgramFolder folder;
    TProcessForm form(platform::systemOs(), folder.dir.path());
    form.show();
    form.selectPage(form.ControlTabSheet);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Changed while the window is open, as a desktop switching its style does.
    const AppPalette applied(palette);
    // The change reaches the widgets through the event loop, and what follows from it too.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();

    const QImage window = form.grab().toImage();
    const QColor windowColour = palette.color(QPalette::Window);
    struct Note {
        const char* name;
        int hue; // 0 red, 240 blue
    };
    for (const Note note : {Note{"Label3", 0}, Note{"Label4", 240}}) {
        auto* label = form.ControlTabSheet->findChild<QLabel*>(note.name);
        QVERIFY2(label, note.name);
        const QRect shown(label->mapTo(&form, label->contentsRect().topLeft()), label->contentsRect().size());
        const QImage pixels = window.copy(shown);
        // What is behind the text: the group's panel, which the style may paint a shade off the window.
        const QColor background = commonest(pixels);
        QVERIFY2(contrastRatio(background, windowColour) < 1.5, qPrintable(background.name()));
        const QColor text = strongest(pixels, background);
        for (const QColor& against : {background, windowColour}) {
            const double contrast = contrastRatio(text, against);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                                     .arg(note.name, text.name(), against.name())
                                                     .arg(contrast, 0, 'f', 2)));
        }
        // Still a red warning and a blue note: their own channel well above the others.
        const int own = note.hue == 0 ? text.red() : text.blue();
        const int others = note.hue == 0 ? std::max(text.green(), text.blue()) : std::max(text.red(), text.green());
        const int hueDistance = std::abs(text.hue() - note.hue);
        QVERIFY2(own - others >= 60 && std::min(hueDistance, 360 - hueDistance) <= 10,
                 qPrintable(QStringLiteral("%1 is %2").arg(note.name, text.name())));
    }
    form.close();
}

void PaletteTest::picturesStandOutOnTheWindow_data() {
    addPalettes();
}

// Every point of the picture's edge has, within 3 pixels, a pixel that stands 3:1 from the window:
// its shape can be made out all round, not only where its light parts are.
void PaletteTest::picturesStandOutOnTheWindow() {
    QFETCH(QPalette, palette);
    const QColor windowColour = palette.color(QPalette::Window);
    struct Picture {
        const char* name;
        QPixmap pixmap;
    };
    const Picture pictures[] = {
        {"settings gear", widgets::ImageLibrary::image(widgets::ImageSettings)},
        {"printer", widgets::ImageLibrary::image(widgets::ImagePrint)},
        {"the settings page's gear", widgets::ImageLibrary::decoration(2)},
    };
    for (const Picture& picture : pictures) {
        const QImage drawn = picture.pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QImage shown(drawn.size(), QImage::Format_RGB32);
        shown.fill(windowColour);
        QPainter painter(&shown);
        painter.drawImage(0, 0, drawn);
        painter.end();

        const auto alphaAt = [&drawn](int x, int y) {
            return x < 0 || y < 0 || x >= drawn.width() || y >= drawn.height() ? 0 : qAlpha(drawn.pixel(x, y));
        };
        int edge = 0;
        int seen = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                if (alphaAt(x, y) >= 32)
                    continue;
                if (std::max({alphaAt(x - 1, y), alphaAt(x + 1, y), alphaAt(x, y - 1), alphaAt(x, y + 1)}) < 96)
                    continue;
                ++edge;
                double best = 1.0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx)
                        if (shown.rect().contains(x + dx, y + dy))
                            best = std::max(best, contrastRatio(QColor::fromRgb(shown.pixel(x + dx, y + dy)),
                                                                windowColour));
                if (best >= 3.0)
                    ++seen;
            }
        QVERIFY2(edge > 0, picture.name);
        QVERIFY2(seen * 100 >= edge * 95, qPrintable(QStringLiteral("%1: %2 of %3 edge points stand out")
                                                          .arg(picture.name)
                                                          .arg(seen)
                                                          .arg(edge)));
    }
}
