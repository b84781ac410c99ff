#include "widgets/Fonts.h"

#include <QStringList>

namespace tarvonel::widgets {

namespace {

QFont songFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelSize);
    // Chinese and Latin text need no shaping; without it the CJK face's large shaping tables are
    // never read, megabytes less resident for a program that idles in the tray.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

QFont windowFont() { return songFont(12); }

QFont listBoxFont() { return songFont(19); }

} // namespace tarvonel::widgets
