// Draws the program's icon into the files an install needs: hicolor PNGs of the given sizes and
// the scalable SVG, from the same code that paints the icon in the window and the tray.
//   tarvonel_export_icon <output folder> <size>...    writes <folder>/<size>x<size>/apps/tarvonel.png
//                                                     and <folder>/scalable/apps/tarvonel.svg
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

#include "widgets/ImageLibrary.h"

namespace {

constexpr int svgUnits = 64;

bool writePng(const QString& folder, int size) {
    const QString path = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(path))
        return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tarvonel::widgets::ImageLibrary::paintProgramIcon(painter, size);
    painter.end();
    return image.save(path + "/tarvonel.png", "PNG");
}

bool writeSvg(const QString& folder) {
    const QString path = folder + "/scalable/apps";
    if (!QDir().mkpath(path))
        return false;
    QSvgGenerator svg;
    svg.setFileName(path + "/tarvonel.svg");
    svg.setSize(QSize(svgUnits, svgUnits));
    svg.setViewBox(QRect(0, 0, svgUnits, svgUnits));
    svg.setTitle(QStringLiteral("tarvonel"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    tarvonel::widgets::ImageLibrary::paintProgramIcon(painter, svgUnits);
    return painter.end();
}

} // namespace

int main(int argc, char** argv) {
    // Only images are painted: no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: tarvonel_export_icon <output folder> <size>...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&number);
        if (!number || size <= 0 || !writePng(folder, size)) {
            std::fprintf(stderr, "tarvonel_export_icon: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    if (!writeSvg(folder)) {
        std::fputs("tarvonel_export_icon: cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}
