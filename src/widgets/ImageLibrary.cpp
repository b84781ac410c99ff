/*
 * Paints the program's pictures with QPainter code instead of loading them, and caches the
 * results. The draw functions work in fixed unit squares; render() scales one to a pixel size and
 * puts a light rim under it. Fixed-size pixmaps are filled into a shared Pictures store on first
 * request, while icons hold only a drawing callback that runs when a size is needed. The program
 * icon and the menu banner have renderers of their own and get no rim. QPixmap needs the
 * application object, so nothing here may be asked for before that exists.
 */
#include "widgets/ImageLibrary.h"

#include "widgets/DrawnIconEngine.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace tarvonel::widgets {

namespace {

// Coordinates of the image-list pictures are in a 16-unit square; at 16 px a unit is one pixel, so
// one-unit outlines sit on half units and filled bars on whole units to stay crisp.
constexpr qreal kListUnits = 16.0;
// Decorations are rendered at 32 pixels, so here too one unit is one pixel. The program icon's 64
// units are scaled to whatever size is asked for.
constexpr qreal kDecorationUnits = 32.0;
constexpr qreal kProgramUnits = 64.0;
constexpr int kDecorationCount = 4;
constexpr int kBannerWidth = 28;
constexpr int kBannerHeight = 259;
constexpr qreal kBannerTextBottom = 158.0;

// `value` is 0xRRGGBB; fromRgb ignores its top byte, so opacity comes from `alpha` alone.
QColor hex(QRgb value, int alpha = 255) {
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

// Built during static initialisation, which is fine for QColor but would not be for a QPixmap,
// since that needs the application object.
const QColor kBlue = hex(0x2F80ED);
const QColor kBlueDark = hex(0x1A5BB8);
const QColor kGreen = hex(0x2EB85C);
const QColor kGreenDark = hex(0x1B8443);
const QColor kRed = hex(0xE5484D);
const QColor kRedDark = hex(0xAF2A30);
const QColor kAmber = hex(0xFFC94D);
const QColor kAmberMid = hex(0xEDA921);
const QColor kAmberDark = hex(0xB27715);
const QColor kTeal = hex(0x13A59A);
const QColor kTealDark = hex(0x0B766E);
const QColor kSlate = hex(0x66758A);
const QColor kSlateDark = hex(0x3A4656);
const QColor kScreen = hex(0x263241);
const QColor kPaper = hex(0xFBFCFE);
const QColor kRule = hex(0xAAB5C3);
const QColor kShade = hex(0xDCE3EC);

using Drawing = void (*)(QPainter&);

QPen roundPen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An invalid `outline`, as in QColor(), means fill only. The pen is centred on the path: with
// width 1 an edge at 1.5 covers exactly 1 to 2, a whole pixel at the base size. The brush and pen
// stay set on the painter afterwards, so callers set their own before drawing directly.
void fillAndOutline(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& outline,
                    qreal width = 1.0) {
    p.setBrush(fill);
    p.setPen(outline.isValid() ? roundPen(outline, width) : QPen(Qt::NoPen));
    p.drawPath(path);
}

void strokePolyline(QPainter& p, std::initializer_list<QPointF> points, const QColor& color, qreal width) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, width));
    p.drawPolyline(std::data(points), static_cast<int>(points.size()));
}

// addPolygon leaves the figure open unless the last point repeats the first; closing it lets the
// pen join the last corner instead of leaving two caps there.
QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Because y grows downwards, larger angles go clockwise on the screen: centre (8, 8), radius 5 and
// 90 degrees give (8, 13), below the centre.
QPointF onCircle(QPointF centre, qreal radius, qreal degrees) {
    const qreal a = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

// Screen angles: degrees clockwise from three o'clock.
QPainterPath arcPath(QPointF centre, qreal radius, qreal fromDegrees, qreal toDegrees) {
    QPainterPath path(onCircle(centre, radius, fromDegrees));
    // Chords stand in for the curve. Even the widest sweep used here, 290 degrees, gives steps of
    // about 6 degrees, too short to see at these sizes.
    const int steps = 48;
    for (int i = 1; i <= steps; ++i)
        path.lineTo(onCircle(centre, radius, fromDegrees + (toDegrees - fromDegrees) * i / steps));
    return path;
}

// Each tooth is four points: up from the root circle, across the outer circle, and down again.
// With 8 teeth the period is 45 degrees, so a tooth is 27 degrees wide at the root and 15.3 at the
// tip, and a straight edge spans the 18 degrees to the next one.
QPainterPath gearPath(QPointF centre, qreal outer, qreal root, int teeth, qreal hole) {
    const qreal period = 360.0 / teeth;
    QPainterPath path;
    for (int i = 0; i < teeth; ++i) {
        // The quarter turn back puts the first tooth at the top.
        const qreal a = i * period - 90.0;
        const QPointF points[] = {onCircle(centre, root, a - period * 0.30), onCircle(centre, outer, a - period * 0.17),
                                  onCircle(centre, outer, a + period * 0.17),
                                  onCircle(centre, root, a + period * 0.30)};
        for (const QPointF& point : points) {
            // The first point must start the path: lineTo on an empty path would draw from the
            // origin.
            if (path.elementCount() == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    path.closeSubpath();
    path.addEllipse(centre, hole, hole);
    // With odd-even filling the inner circle counts as outside, so whatever lies under the gear
    // shows through the hole.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// `top` and `bottom` are in drawing units, so the gradient scales with the shape. Beyond them the
// end colours simply continue.
QLinearGradient verticalGradient(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// A sheet of paper with a folded top-right corner, outline on half units.
void drawPage(QPainter& p, qreal left, qreal top, qreal right, qreal bottom, qreal fold) {
    fillAndOutline(
        p, polygonPath({{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}),
        kPaper, kSlate);
    // The flap goes on after the sheet, whose corner is cut along the same diagonal, so the two
    // outlines coincide there.
    fillAndOutline(p, polygonPath({{right - fold, top}, {right - fold, top + fold}, {right, top + fold}}), kShade,
                   kSlate);
}

void drawBall(QPainter& p, const QColor& light, const QColor& base, const QColor& dark) {
    const QPointF centre(8, 8);
    // The focal point lies up and left of the centre, which moves the light colour there and makes
    // the disc look like a lit ball; the white spot below is placed over the same point.
    QRadialGradient shading(centre, 5.0, QPointF(6.4, 6.1));
    shading.setColorAt(0.0, light);
    shading.setColorAt(0.5, base);
    shading.setColorAt(1.0, dark);
    fillAndOutline(p, circle(centre, 5.0), shading, hex(dark.rgb(), 200), 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(hex(0xFFFFFF, 190));
    p.drawEllipse(QPointF(6.4, 5.9), 1.5, 1.1);
}

// ---- the image list ------------------------------------------------------------------------

void drawProcesses(QPainter& p) {
    const QPainterPath frame = roundedRect(QRectF(1.5, 2.5, 13, 11), 1.5);
    p.save();
    // The clip keeps the square corners of the title bar inside the rounded frame. It is lifted
    // before the frame is stroked, or the outer half of the outline would be cut away.
    p.setClipPath(frame);
    p.fillRect(QRectF(1, 2, 14, 12), kPaper);
    p.fillRect(QRectF(1, 2, 14, 4), kBlue);
    p.restore();
    fillAndOutline(p, frame, Qt::NoBrush, kBlueDark);
    p.fillRect(QRectF(11, 3.5, 2, 1), hex(0xFFFFFF, 220));
    for (int row = 0; row < 3; ++row) {
        const qreal y = 7 + row * 2;
        p.fillRect(QRectF(3, y, 2, 1), kBlue);
        p.fillRect(QRectF(6, y, row == 2 ? 4 : 7, 1), kRule);
    }
}

void drawMonitor(QPainter& p) {
    // Foot and neck come first, because the screen's frame has to cover the top of the neck, which
    // starts at 11 while the frame's edge reaches 12.
    fillAndOutline(p, roundedRect(QRectF(5, 12, 6, 2.5), 1), kSlate, QColor());
    p.fillRect(QRectF(7, 11, 2, 2), kSlate);
    fillAndOutline(p, roundedRect(QRectF(1.5, 2.5, 13, 9), 1.5), kScreen, kSlate);
    strokePolyline(p, {{3, 7.5}, {5.5, 7.5}, {7, 4.5}, {8.7, 10}, {10.2, 6.2}, {11.2, 7.5}, {13, 7.5}}, hex(0x4ADE80),
                   1.3);
}

void drawAbout(QPainter& p) {
    fillAndOutline(p, circle({8, 8}, 6.5), kBlue, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.6, 2, 2));
    p.drawRoundedRect(QRectF(7, 6.8, 2, 5.7), 0.5, 0.5);
}

void drawExit(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kRed, 2.0));
    // The sweep of 290 degrees leaves a gap of 70 centred on the top, from 235 to 305 degrees, and
    // the vertical bar runs through it.
    p.drawPath(arcPath({8, 8.6}, 5.2, -55, 235));
    p.drawLine(QPointF(8, 2.2), QPointF(8, 7.6));
}

void drawProgram(QPainter& p) {
    fillAndOutline(p, polygonPath({{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}}), verticalGradient(2, 14, hex(0x4FD47B), kGreen),
                   kGreenDark, 1.2);
}

void drawDelete(QPainter& p) {
    p.setPen(roundPen(kRed, 2.8));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawAdd(QPainter& p) {
    QPainterPath plus = roundedRect(QRectF(6, 2, 4, 12), 1);
    // Merged into one path, the bars make a single shape without inner edges where they cross.
    plus = plus.united(roundedRect(QRectF(2, 6, 12, 4), 1));
    fillAndOutline(p, plus, kGreen, QColor());
    p.fillRect(QRectF(7, 3, 2, 3), hex(0xFFFFFF, 60));
}

void drawModeOpen(QPainter& p) {
    drawBall(p, hex(0xC8E2FF), hex(0x2F7BEA), hex(0x0D3A8A));
}

void drawModeClose(QPainter& p) {
    drawBall(p, hex(0xFFD0CC), hex(0xE2383E), hex(0x8A1117));
}

void drawLog(QPainter& p) {
    drawPage(p, 2.5, 1.5, 13.5, 14.5, 3.5);
    // Rows lie at 6, 8, 10 and 12, on whole units; the first is blue like a heading and the last
    // is cut short like the end of a text.
    for (int row = 0; row < 4; ++row)
        p.fillRect(QRectF(4.5, 6 + row * 2, row == 3 ? 4 : 7, 1), row == 0 ? kBlue : kRule);
}

void drawOpen(QPainter& p) {
    fillAndOutline(p, polygonPath({{1.5, 13.5}, {1.5, 2.5}, {5.5, 2.5}, {7, 4.5}, {13.5, 4.5}, {13.5, 13.5}}),
                   kAmberMid, kAmberDark);
    // The paper is painted between the folder's back and its front: the front starts at 7.5 and
    // hides the paper's lower part, which ends at 8.5.
    p.fillRect(QRectF(3, 5.5, 9, 3), kPaper);
    fillAndOutline(p, polygonPath({{1.5, 13.5}, {4, 7.5}, {15, 7.5}, {12.5, 13.5}}),
                   verticalGradient(7, 14, kAmber, hex(0xF7B733)), kAmberDark);
}

void drawClose(QPainter& p) {
    QPolygonF octagon;
    // The offset of 22.5 degrees turns the octagon onto a flat side: the corners at 67.5 and 112.5
    // degrees share one height, so its bottom is level.
    for (int i = 0; i < 8; ++i)
        octagon << onCircle({8, 8}, 7.0, 22.5 + 45 * i);
    QPainterPath path;
    path.addPolygon(octagon);
    path.closeSubpath();
    fillAndOutline(p, path, kRed, kRedDark);
    p.fillRect(QRectF(4, 7, 8, 2), Qt::white);
}

void drawSettings(QPainter& p) {
    fillAndOutline(p, gearPath({8, 8}, 7.2, 5.2, 8, 2.1), verticalGradient(1, 15, hex(0x8190A5), kSlate), kSlateDark,
                   0.9);
}

void drawArrowHead(QPainter& p, QPointF centre, qreal radius, qreal degrees, const QColor& color) {
    const qreal a = degrees * std::numbers::pi / 180.0;
    // `along` is the circle's tangent in the direction of growing angles: at 0 degrees it is (0,
    // 1), straight down the screen. The head therefore fits only the end of an arc drawn towards
    // larger angles; its base reaches 2.3 units to either side of the arc and its tip 2.6 ahead.
    const QPointF along(-std::sin(a), std::cos(a));
    const QPointF outward(std::cos(a), std::sin(a));
    const QPointF base = onCircle(centre, radius, degrees);
    p.setPen(roundPen(color, 0.6));
    p.setBrush(color);
    p.drawPolygon(QPolygonF({base + outward * 2.3, base + along * 2.6, base - outward * 2.3}));
}

void drawRefresh(QPainter& p) {
    const QPointF centre(8, 8);
    const qreal radius = 5.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kBlue, 1.9));
    // Two arcs of 122 degrees, half a turn apart, each with its head at the end angle. Changing an
    // end angle means changing the matching arrow head too.
    p.drawPath(arcPath(centre, radius, 200, 322));
    p.drawPath(arcPath(centre, radius, 20, 142));
    drawArrowHead(p, centre, radius, 322, kBlue);
    drawArrowHead(p, centre, radius, 142, kBlue);
}

void drawKillAndDelete(QPainter& p) {
    drawPage(p, 1.5, 1.5, 11.5, 14.5, 3);
    for (int row = 0; row < 3; ++row)
        p.fillRect(QRectF(3.5, 5 + row * 2, 5, 1), kRule);
    // The cross is drawn twice, first wide in the paper colour and then narrower in red, which
    // leaves a pale border of 1.15 units that separates it from the page's outline and lines.
    for (const auto& [color, width] : {std::pair{kPaper, 4.6}, std::pair{kRed, 2.3}}) {
        p.setPen(roundPen(color, width));
        p.drawLine(QPointF(9, 9), QPointF(13.5, 13.5));
        p.drawLine(QPointF(13.5, 9), QPointF(9, 13.5));
    }
}

void drawHelp(QPainter& p) {
    fillAndOutline(p, circle({8, 8}, 6.5), kTeal, kTealDark);
    QPainterPath hook;
    // Qt's arc angles run counter-clockwise, unlike those of onCircle: from 165 degrees at the
    // left, -215 sweeps over the top to -50 at the lower right. Without arcMoveTo the path would
    // begin with a line from the origin.
    hook.arcMoveTo(QRectF(5.7, 3.6, 4.6, 4.6), 165);
    hook.arcTo(QRectF(5.7, 3.6, 4.6, 4.6), 165, -215);
    hook.quadTo(QPointF(8, 8.3), QPointF(8, 9.6));
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(Qt::white, 1.8));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.1), 1.1, 1.1);
}

void drawSave(QPainter& p) {
    fillAndOutline(p, polygonPath({{1.5, 1.5}, {12, 1.5}, {14.5, 4}, {14.5, 14.5}, {1.5, 14.5}}), kBlue, kBlueDark);
    p.fillRect(QRectF(4, 2, 7, 4), kShade);
    p.fillRect(QRectF(8, 3, 2, 2), kBlueDark);
    p.fillRect(QRectF(3, 8, 10, 6), kPaper);
    p.fillRect(QRectF(4, 10, 8, 1), kRule);
    p.fillRect(QRectF(4, 12, 8, 1), kRule);
}

void drawPrint(QPainter& p) {
    fillAndOutline(p, roundedRect(QRectF(4.5, 1.5, 7, 5), 0.5), kPaper, kSlate);
    fillAndOutline(p, roundedRect(QRectF(1.5, 5.5, 13, 6), 1.5), verticalGradient(5, 12, hex(0x8190A5), kSlate),
                   kSlateDark);
    p.fillRect(QRectF(3, 9, 10, 1), kSlateDark);
    p.fillRect(QRectF(12, 7, 1, 1), hex(0x4ADE80));
    // The printed sheet is painted last so that it lies over the body and the slot, while the
    // first sheet goes behind the body and seems to feed into it.
    fillAndOutline(p, roundedRect(QRectF(4.5, 9.5, 7, 5), 0.5), kPaper, kSlate);
    p.fillRect(QRectF(6, 11, 4, 1), kRule);
    p.fillRect(QRectF(6, 13, 3, 1), kRule);
}

// The position in this table is the image index that image() and icon() take, so the order must
// match the indices callers use. An entry left out would still compile, shift the pictures after
// it and leave a null pointer at the end.
constexpr std::array<Drawing, ImageCount> kListDrawings = {
    drawProcesses, drawMonitor,  drawAbout,         drawExit, drawProgram, drawDelete,
    drawAdd,       drawModeOpen, drawModeClose,     drawLog,  drawOpen,    drawClose,
    drawSettings,  drawRefresh,  drawKillAndDelete, drawHelp, drawSave,    drawPrint,
};

// ---- the decorations of the settings page --------------------------------------------------

void drawLock(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(hex(0x8A96A8), 3.2, Qt::SolidLine, Qt::FlatCap));
    // Straight legs rise to 11, the middle of the arc's rectangle, where the half circle takes
    // over. Their flat ends at 16 disappear under the body, which starts at 14.5 and is therefore
    // painted afterwards.
    QPainterPath shackle(QPointF(10.5, 16));
    shackle.lineTo(10.5, 11);
    shackle.arcTo(QRectF(10.5, 5.5, 11, 11), 180, -180);
    shackle.lineTo(21.5, 16);
    p.drawPath(shackle);
    fillAndOutline(p, roundedRect(QRectF(6.5, 14.5, 19, 15), 3), verticalGradient(14, 30, kAmber, kAmberMid),
                   kAmberDark);
    p.setPen(Qt::NoPen);
    p.setBrush(hex(0x7A4E0E));
    p.drawEllipse(QPointF(16, 20.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(15, 21, 2, 5), 0.8, 0.8);
}

void drawClock(QPainter& p) {
    const QPointF centre(16, 16);
    fillAndOutline(p, circle(centre, 13.5), kPaper, kBlue, 2.6);
    // Marks start at three o'clock and go round in steps of 30 degrees, so each third one falls on
    // 12, 3, 6 or 9 and is drawn longer and darker.
    for (int hour = 0; hour < 12; ++hour) {
        const bool major = hour % 3 == 0;
        p.setPen(roundPen(major ? kSlateDark : kRule, major ? 1.8 : 1.2));
        p.drawLine(onCircle(centre, major ? 8.8 : 9.8, hour * 30), onCircle(centre, 11, hour * 30));
    }
    p.setPen(roundPen(kSlateDark, 2.4));
    // Angles count from three o'clock: 210 degrees points the short hand at ten and 300 points the
    // long one at one. The red hand runs through the centre, as 150 and 330 are opposite each
    // other.
    p.drawLine(centre, onCircle(centre, 6.0, 210));
    p.setPen(roundPen(kSlateDark, 1.7));
    p.drawLine(centre, onCircle(centre, 8.8, 300));
    p.setPen(roundPen(kRed, 1.0));
    p.drawLine(onCircle(centre, 2.5, 150), onCircle(centre, 9.5, 330));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(centre, 1.6, 1.6);
}

void drawGear(QPainter& p) {
    fillAndOutline(p, gearPath({16, 16}, 14.5, 10.8, 10, 4.2), verticalGradient(1, 31, hex(0x8A9AB0), hex(0x56657A)),
                   kSlateDark, 1.2);
    p.setBrush(Qt::NoBrush);
    // A faint ring of radius 7.4 lies on the gear's body, between the hole at 4.2 and the roots of
    // the teeth at 10.8.
    p.setPen(QPen(hex(0xFFFFFF, 70), 1.4));
    p.drawEllipse(QPointF(16, 16), 7.4, 7.4);
}

void drawPin(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(hex(0x000000, 45));
    p.drawEllipse(QPointF(16, 29.3), 5.5, 1.7);
    QPainterPath marker(QPointF(16, 29));
    // The outline climbs from the tip to the left end of the head's circle, goes over the top by a
    // negative, clockwise sweep, and comes back down as a mirror image.
    marker.cubicTo(12.5, 23.5, 7, 18.5, 7, 12);
    marker.arcTo(QRectF(7, 3, 18, 18), 180, -180);
    marker.cubicTo(25, 18.5, 19.5, 23.5, 16, 29);
    fillAndOutline(p, marker, verticalGradient(3, 29, hex(0xF26B6F), kRed), kRedDark, 1.2);
    fillAndOutline(p, circle({16, 12}, 3.8), kPaper, QColor());
}

// The position here is the index decoration() takes.
constexpr std::array<Drawing, kDecorationCount> kDecorationDrawings = {drawLock, drawClock, drawGear, drawPin};

// ---- the program's own icon --------------------------------------------------------------

QPainterPath shieldPath() {
    // Symmetric about x = 32: each point on the right has its partner at 64 - x, as 40 and 24
    // beside the top. paintProgramIcon relies on this when it shades everything right of 32.
    QPainterPath path(QPointF(32, 3));
    path.cubicTo(40, 8.5, 47, 10, 56, 10);
    path.lineTo(56, 29);
    path.cubicTo(56, 45, 46, 55, 32, 61);
    path.cubicTo(18, 55, 8, 45, 8, 29);
    path.lineTo(8, 10);
    path.cubicTo(17, 10, 24, 8.5, 32, 3);
    path.closeSubpath();
    return path;
}

// Has the signature of a DrawnIconEngine callback, so the engine calls it with the side in pixels;
// painting itself is left to the public function.
QPixmap renderProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ImageLibrary::paintProgramIcon(p, size);
    p.end();
    return QPixmap::fromImage(image);
}

// ---- building and caching -------------------------------------------------------------------

// A light rim one pixel wide under the picture: the pictures' dark outlines and slate greys would
// vanish into a dark window; on a light one the rim is hardly seen.
QImage withLightRim(const QImage& picture) {
    constexpr int rimAlpha = 150;
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        // The 32-bit format makes each scan line an array of QRgb, so pixels can be written
        // straight into it.
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The strongest alpha among the pixel and its eight neighbours, which widens the
            // picture by one pixel on each side. Neighbours outside the image are skipped, so a
            // picture touching the border gets no rim there.
            int cover = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
                        cover = std::max(cover, qAlpha(picture.pixel(x + dx, y + dy)));
            // Next to an opaque pixel the rim gets alpha 150, next to one of alpha 128 it gets 75,
            // so it fades along with antialiased edges.
            const int alpha = cover * rimAlpha / 255;
            line[x] = qRgba(alpha, alpha, alpha, alpha); // white, premultiplied
        }
    }
    QPainter p(&result);
    p.drawImage(0, 0, picture);
    p.end();
    return result;
}

QPixmap render(int pixels, qreal units, Drawing draw) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 24 pixels a 16-unit picture is scaled by 1.5 and the draw function needs no change. The
    // rim is added after scaling, so it stays one pixel wide at any size.
    p.scale(pixels / units, pixels / units);
    draw(p);
    p.end();
    return QPixmap::fromImage(withLightRim(image));
}

QPixmap renderBanner() {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(image.rect(), verticalGradient(0, kBannerHeight, hex(0x4C8DF6), hex(0x142F78)));
    // A pale line one pixel wide along the right edge.
    p.fillRect(QRectF(kBannerWidth - 1, 0, 1, kBannerHeight), hex(0xFFFFFF, 50));

    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans")});
    font.setBold(true);
    font.setPixelSize(18);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(font);
    const QString text = QStringLiteral("tarvonel");
    // The ink's rectangle is measured from the baseline's start, so its top is negative. If it ran
    // from -13 to 1, its middle would be -6 and the translation would put the baseline at x = 20:
    // the ink then covers 7 to 21, centred in the 28 pixels.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    // Rotated by -90 degrees the text runs upwards and its "down" points to the right.
    // The tray menu is shorter than the picture and shows its top: the text ends where the menu does.
    p.translate(kBannerWidth / 2.0 - (ink.top() + ink.bottom()) / 2.0, kBannerTextBottom);
    p.rotate(-90);
    p.setPen(hex(0x0B1E4F, 120));
    // The dark copy comes first. Its offset of 1 lies across the text, which after the rotation
    // means one pixel to the right. Subtracting ink.left() makes the first letter's ink start
    // exactly at kBannerTextBottom.
    p.drawText(QPointF(-ink.left(), 1), text);
    p.setPen(hex(0xF2F7FF));
    p.drawText(QPointF(-ink.left(), 0), text);
    p.end();
    return QPixmap::fromImage(image);
}

// Each picture is drawn when first asked for; icons only when first shown, at the size shown.
struct Pictures {
    // A null pixmap marks a picture not drawn yet; image() and decoration() fill their entry in
    // place.
    std::array<QPixmap, ImageCount> images;
    std::array<QIcon, ImageCount> icons;
    std::array<QPixmap, kDecorationCount> decorations;
    QIcon programIcon;
};

Pictures* buildPictures() {
    auto* pictures = new Pictures;
    // Each callback captures its own draw function by value, since it runs long after the loop has
    // ended. Nothing is painted here, and each QIcon takes ownership of its engine.
    for (int i = 0; i < ImageCount; ++i)
        pictures->icons[i] =
            QIcon(new DrawnIconEngine([draw = kListDrawings[i]](int pixels) { return render(pixels, kListUnits, draw); }));
    pictures->programIcon = QIcon(new DrawnIconEngine(renderProgramIcon));
    return pictures;
}

// Built on first use and never destroyed: no pixmap is freed after the application object is gone.
Pictures& pictures() {
    static Pictures* built = buildPictures();
    return *built;
}

} // namespace

QPixmap ImageLibrary::image(int index) {
    if (index < 0 || index >= ImageCount)
        return QPixmap();
    // A reference, so the assignment below fills the cache and later calls return the same
    // picture. The size is fixed at 16 pixels; other sizes come from icon().
    QPixmap& image = pictures().images[index];
    if (image.isNull())
        image = render(16, kListUnits, kListDrawings[index]);
    return image;
}

// An index out of range gives an empty icon. Otherwise the copy returned shares its engine with
// the stored one.
QIcon ImageLibrary::icon(int index) {
    if (index < 0 || index >= ImageCount)
        return QIcon();
    return pictures().icons[index];
}

void ImageLibrary::paintProgramIcon(QPainter& p, int size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Paints a square of `size` at the painter's origin. At 16 pixels the scale is 0.25, so the
    // outline's one pixel becomes 4 drawing units; at 64 pixels it is 2 pixels and 2 units.
    const qreal scale = size / kProgramUnits;
    p.scale(scale, scale);

    const QPainterPath shield = shieldPath();
    p.setPen(Qt::NoPen);
    p.setBrush(verticalGradient(3, 61, hex(0x4C9BFF), hex(0x2563EB)));
    p.drawPath(shield);
    // The right half a shade darker: reads as a folded shield even at 16 px. A shape of its own,
    // not a clip, which the vector copy would lose.
    QPainterPath rightHalf;
    // Covers the square from the middle to the right edge; intersecting it with the shield gives
    // the half to shade.
    rightHalf.addRect(QRectF(32, 0, 32, 64));
    p.setBrush(verticalGradient(3, 61, hex(0x2F74E8), hex(0x1B46B8)));
    p.drawPath(shield.intersected(rightHalf));

    // Pen widths are given in pixels of the target and turned into drawing units, so that a
    // vector copy of the icon scales them with the picture.
    QPen outline(hex(0x10307A), (size <= 24 ? 1.0 : size / 32.0) / scale);
    outline.setJoinStyle(Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shield);

    // Below 20 pixels the proportional width would drop under 1.5 pixels, so that minimum applies:
    // at 16 pixels the line is 6 units wide, at 64 it is 4.8.
    QPen pulse(Qt::white, std::max(1.5, size * 0.075) / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pulse);
    // The flat parts of the pulse on a pixel row's middle, so that small sizes stay sharp.
    const qreal base = (std::floor(size * 0.52) + 0.5) / scale;
    // At 16 pixels `base` is 8.5 pixels, or 34 units; at 64 it is 33.5. The spike and the dip are
    // offsets from it, so the whole line moves together when rounding shifts it.
    const QPointF line[] = {{13, base},     {23, base}, {27.5, base - 11}, {34, base + 12},
                            {39, base - 2}, {42, base}, {51, base}};
    p.drawPolyline(line, static_cast<int>(std::size(line)));
    p.restore();
}

QIcon ImageLibrary::programIcon() {
    return pictures().programIcon;
}

QPixmap ImageLibrary::menuBanner() {
    // Apart from the others: its bold face is loaded only once the tray menu is first shown.
    static const QPixmap* banner = new QPixmap(renderBanner());
    // The pixmap is never deleted, for the same reason as the shared store.
    return *banner;
}

QPixmap ImageLibrary::decoration(int index) {
    if (index < 0 || index >= kDecorationCount)
        return QPixmap();
    // Filled on first request like the list images, but at 32 pixels.
    QPixmap& decoration = pictures().decorations[index];
    if (decoration.isNull())
        decoration = render(32, kDecorationUnits, kDecorationDrawings[index]);
    return decoration;
}

// Valid indices for decoration() run from 0 to one less than this.
int ImageLibrary::decorationCount() {
    return kDecorationCount;
}

} // namespace tarvonel::widgets
