/*
 * Paints the bulb on a square pixmap in layers from back to front: rays, glass, highlight,
 * filament and base, so a later shape covers an earlier one. The painter's pen and brush carry
 * over from step to step, so moving a step means checking what it inherits. The coordinates are
 * written for a 48-pixel square and do not follow kLightBulbSize.
 */
#include "window/light_bulb.h"

#include <QPainter>
#include <QPainterPath>

namespace trimora {

QPixmap LightBulbPicture() {
    QPixmap picture(kLightBulbSize, kLightBulbSize);
    // A new pixmap has undefined contents, so it is filled before anything is drawn.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor outline(64, 64, 64);
    const QColor glass(255, 255, 96);
    const QColor glow(255, 255, 210);
    const QColor metal(160, 160, 160);
    const QColor thread(96, 96, 96);

    // Rays around the glass.
    painter.setPen(QPen(QColor(255, 200, 0), 2, Qt::SolidLine, Qt::RoundCap));
    // The rays mirror each other about x = 24: the one from x = 9 pairs with the one from 48 - 9 =
    // 39.
    const QLineF rays[] = {{24, 1, 24, 4},      {9, 6, 11.5, 8.5}, {39, 6, 36.5, 8.5},
                           {3, 19, 6, 19},      {45, 19, 42, 19},  {6, 31, 8.5, 29.5},
                           {42, 31, 39.5, 29.5}};
    for (const QLineF& ray : rays) painter.drawLine(ray);

    // The glass: a round top narrowing into the neck.
    QPainterPath bulb;
    bulb.moveTo(18.5, 33);
    bulb.cubicTo(18, 28, 10, 25, 10, 18);
    bulb.cubicTo(10, 10, 16.5, 6, 24, 6);
    bulb.cubicTo(31.5, 6, 38, 10, 38, 18);
    bulb.cubicTo(38, 25, 30, 28, 29.5, 33);
    bulb.closeSubpath();
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(glass);
    painter.drawPath(bulb);
    // A highlight on the upper left.
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(14, 10, 7, 9));

    // The filament.
    painter.setPen(QPen(QColor(200, 96, 0), 1.2));
    // Without this the open zigzag would be filled with the highlight's brush.
    painter.setBrush(Qt::NoBrush);
    QPainterPath filament;
    filament.moveTo(21, 32);
    filament.lineTo(21, 23);
    filament.lineTo(23, 20);
    filament.lineTo(24, 23);
    filament.lineTo(25, 20);
    filament.lineTo(27, 23);
    filament.lineTo(27, 32);
    painter.drawPath(filament);

    // The screw base and its contact.
    painter.setPen(QPen(outline, 1));
    painter.setBrush(metal);
    painter.drawRoundedRect(QRectF(18.5, 33, 11, 9), 1.5, 1.5);
    painter.setPen(QPen(thread, 1));
    for (double y : {36.0, 39.0}) painter.drawLine(QPointF(18.5, y), QPointF(29.5, y));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(thread);
    painter.drawRoundedRect(QRectF(21, 42, 6, 3.5), 1.5, 1.5);
    return picture;
}

}  // namespace trimora
