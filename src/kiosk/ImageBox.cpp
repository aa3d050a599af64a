/*
 * Stores the picture unscaled and stretches it into the area inside the frame at every paint,
 * ignoring its proportions, before the label paints itself.
 */
#include "kiosk/ImageBox.h"

#include <QPainter>

ImageBox::ImageBox(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
}

void ImageBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void ImageBox::paintEvent(QPaintEvent *event)
{
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(contentsRect(), m_picture);
    }
    QLabel::paintEvent(event);
}
