#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>

class QPainter;

// The clock's pixel raster: the drawing operations the clock is written against, with
// coordinates in pixels (origin top left, y down). Every coordinate is rounded to the
// nearest pixel with halves to even before it is drawn, and nothing is anti-aliased, so
// the pixels follow the clock's arithmetic.
class ClockSurface
{
public:
    ClockSurface();

    // A surface of that size filled with colour, and without a kept picture.
    void reset(int width, int height, const QColor &colour);
    int width() const;
    int height() const;

    // Keeps what is drawn now as the background picture that clear() restores.
    void keepAsPicture();
    // Restores the kept picture (the background colour when none was kept).
    void clear();
    const QImage &image() const;
    const QImage &picture() const;

    void setDrawWidth(int width);
    void setForeColor(const QColor &colour);
    void setFillColor(const QColor &colour);
    QColor fillColor() const;
    void setFont(const QFont &font);
    QFont font() const;

    // A line of the draw width in the fore colour, with round ends.
    void line(QPointF from, QPointF to);
    // A dot of the draw width in the fore colour, centred on the point.
    void dot(QPointF at);
    // A polygon outlined in the fore colour (one pixel) and filled with the fill colour.
    void polygon(const QPointF *corners, int count);
    // A circle outlined with the draw width in the fore colour and filled with the fill colour.
    void circle(QPointF centre, double radius);
    // Text in the fore colour with its top left corner at the point.
    void print(QPointF topLeft, const QString &text);
    int textWidth(const QString &text) const;
    int textHeight() const;

    // Halves to even, as the clock's coordinates are rounded.
    static int roundPixel(double value);

private:
    void begin(QPainter &painter) const;

    QImage m_image;
    QImage m_picture;
    QColor m_background;
    QColor m_foreColor = Qt::black;
    QColor m_fillColor = Qt::black;
    int m_drawWidth = 1;
    QFont m_font;
};
