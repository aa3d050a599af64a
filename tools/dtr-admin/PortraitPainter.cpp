/*
 * Draws a small cartoon portrait with QPainter and returns it as JPEG bytes. A generator seeded
 * from the seed picks colours and head width, so the order of the draws is part of the result:
 * adding, removing or swapping one changes the portraits of existing seeds. Shapes are painted
 * back to front, each covering part of the one before.
 */
#include "dtr-admin/PortraitPainter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

QByteArray paintPortraitJpeg(int seed, const QString &initials)
{
    QRandomGenerator random(quint32(seed) * 2654435761u + 17u);
    static const QColor backgrounds[] = {QColor(183, 205, 226), QColor(214, 220, 205), QColor(226, 214, 196),
                                         QColor(200, 200, 214), QColor(222, 226, 230)};
    static const QColor skins[] = {QColor(241, 204, 177), QColor(224, 172, 135), QColor(198, 142, 101),
                                   QColor(141, 95, 64), QColor(236, 188, 154)};
    static const QColor hairs[] = {QColor(30, 24, 20), QColor(76, 52, 35), QColor(120, 86, 54),
                                   QColor(60, 60, 64), QColor(150, 120, 80)};
    static const QColor shirts[] = {QColor(40, 70, 120), QColor(130, 40, 40), QColor(60, 100, 60),
                                    QColor(90, 90, 90), QColor(200, 200, 205)};

    QImage image(120, 150, QImage::Format_RGB32);
    // The bound 5 is the length of each colour table; a table that shrinks needs its bound lowered
    // too.
    image.fill(backgrounds[random.bounded(5)]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const QColor skin = skins[random.bounded(5)];
    // Shoulders and collar.
    p.setBrush(shirts[random.bounded(5)]);
    // The ellipse reaches down to y 192 on an image 150 high, so only its upper part shows, as
    // shoulders.
    p.drawEllipse(QRectF(8, 112, 104, 80));
    p.setBrush(skin.darker(108));
    p.drawRect(QRectF(50, 92, 20, 26));
    // Head, hair, eyes.
    const double headWidth = 50 + random.bounded(8);
    p.setBrush(hairs[random.bounded(5)]);
    // Painted before the face, 6 wider and starting 10 higher, so a rim of hair stays visible
    // around it.
    p.drawEllipse(QRectF(60 - headWidth / 2 - 3, 26, headWidth + 6, 44));
    p.setBrush(skin);
    p.drawEllipse(QRectF(60 - headWidth / 2, 36, headWidth, 62));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(47, 60, 6, 5));
    p.drawEllipse(QRectF(67, 60, 6, 5));
    p.setPen(QPen(skin.darker(140), 2));
    QPainterPath mouth;
    mouth.moveTo(51, 82);
    mouth.quadTo(60, 87, 69, 82);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    // Initials in a corner, so that portraits are told apart at a glance.
    p.setPen(QColor(60, 60, 60));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(4, 2, 40, 16), Qt::AlignLeft | Qt::AlignTop, initials);
    // Painting has to end before the image is read for saving.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}
