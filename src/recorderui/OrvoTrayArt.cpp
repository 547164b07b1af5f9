/*
 * Paints the tray picture from vector shapes on a 16-unit grid, so one set of coordinates serves
 * every pixel size. The icon builder calls the painter once per size, and each call lays down the
 * shield's fill, its lighter half, its rim and then at most one dot. Later layers cover earlier
 * ones, so their order matters. No state is kept between calls.
 */
#include "recorderui/OrvoTrayArt.h"

#include "design/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace ph::recorderui::OrvoTrayArt {

namespace {

// The shield in a 16-unit square, leaving the top-trailing corner for the badge.
QPainterPath shieldPath()
{
    QPainterPath path;
    path.moveTo(7.5, 1.2);
    path.cubicTo(9.4, 2.4, 11.4, 2.9, 13.4, 2.9);
    path.lineTo(13.4, 7.6);
    path.cubicTo(13.4, 11.2, 10.9, 13.6, 7.5, 14.9);
    path.cubicTo(4.1, 13.6, 1.6, 11.2, 1.6, 7.6);
    path.lineTo(1.6, 2.9);
    path.cubicTo(3.6, 2.9, 5.6, 2.4, 7.5, 1.2);
    path.closeSubpath();
    return path;
}

// The rim is centred on the circle's edge and adds 0.55 outside: the recording dot ends at 12.2 +
// 3.0 + 0.55 = 15.75 units.
void dot(QPainter &painter, QPointF centre, qreal radius, const QColor &fill, const QColor &rim)
{
    painter.setPen(QPen(rim, 1.1));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QColor recordingRed()
{
    return QColor::fromRgbF(1.0f, 0.36f, 0.36f);
}

QImage draw(const OrvoTrayIconState &state, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is blended in.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at 32 pixels the factor is 2 and the 1.2 rim becomes 2.4 pixels.
    painter.scale(pixels / 16.0, pixels / 16.0);

    const QColor ink = design::namedColor(u"ink");
    const QColor rim = design::namedColor(u"page");
    const QPainterPath shield = shieldPath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(shield);
    // The left half a shade lighter: it reads as a shield, not a blot.
    painter.setBrush(design::namedColor(u"phShellDim"));
    // The outline spans 1.6 to 13.4, so 7.5 is its middle.
    painter.setClipRect(QRectF(0, 0, 7.5, 16));
    painter.drawPath(shield);
    // Left on, the clip would cut the rim's right half and hide the dots.
    painter.setClipping(false);
    // A light rim, so the ink shows on dark panels too.
    painter.setPen(QPen(rim, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shield);

    // Recording wins when both flags are set.
    if (state.recordingDot)
        dot(painter, QPointF(12.2, 12.2), 3.0, recordingRed(), rim);
    else if (state.badge)
        dot(painter, QPointF(13.3, 2.7), 2.5, design::namedColor(u"phAccent"), rim);
    return image;
}

QIcon icon(const OrvoTrayIconState &state)
{
    QIcon icon;
    for (int pixels : {16, 22, 32, 44})
        icon.addPixmap(QPixmap::fromImage(draw(state, pixels)));
    return icon;
}

} // namespace ph::recorderui::OrvoTrayArt
