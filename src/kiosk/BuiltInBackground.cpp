/*
 * Paints an opaque gradient over the whole picture, then two translucent glows on top.
 */
#include "kiosk/BuiltInBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

QImage BuiltInBackground::picture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0.0, QColor(0xe8, 0xef, 0xf6));
    sky.setColorAt(1.0, QColor(0xb9, 0xcc, 0xde));
    painter.fillRect(image.rect(), sky);
    // Two soft light spots, far from the texts' places.
    for (const QPointF &centre : {QPointF(140, 120), QPointF(980, 700)}) {
        QRadialGradient glow(centre, 320);
        glow.setColorAt(0.0, QColor(255, 255, 255, 110));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        // Beyond its radius of 320 the glow keeps its last colour, fully transparent, so filling
        // the whole picture leaves the distant sky unchanged.
        painter.fillRect(image.rect(), glow);
    }
    return image;
}
