/*
 * Draws lines, dots, polygons, circles and text without smoothing onto a 32-bit raster of fixed
 * resolution. reset gives the raster its size and background, and until then drawing has no
 * effect, though text can be measured. A finished background can be frozen with keepAsPicture;
 * clear then brings it back, so moving parts can be redrawn without repeating the rest. Colours,
 * pen width and font stay set between calls, and positions are rounded to whole pixels by one
 * shared rule.
 */
#include "controls/clock/ClockSurface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

// 96 dots per inch, so that a point size gives the same pixels on every screen.
const int DotsPerMeter = 3780;

} // namespace

ClockSurface::ClockSurface()
{
    m_font.setStyleStrategy(QFont::NoAntialias);
}

void ClockSurface::reset(int width, int height, const QColor &colour)
{
    m_background = colour;
    // A negative size becomes 0 and gives a null image, on which the drawing methods do nothing.
    m_image = QImage(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    // 3780 dots per metre times 0.0254 is 96 dots per inch, so a 12 point font is 16 pixels high.
    m_image.setDotsPerMeterX(DotsPerMeter);
    m_image.setDotsPerMeterY(DotsPerMeter);
    m_image.fill(colour);
    // The kept picture belongs to the former raster; without this, clear would bring it back
    // whenever the size is unchanged.
    m_picture = QImage();
}

int ClockSurface::width() const
{
    return m_image.width();
}

int ClockSurface::height() const
{
    return m_image.height();
}

void ClockSurface::keepAsPicture()
{
    m_picture = m_image.copy();
}

void ClockSurface::clear()
{
    // With no picture kept since the last reset the sizes differ, and the plain background colour
    // is used.
    if (m_picture.size() == m_image.size())
        m_image = m_picture.copy();
    else
        m_image.fill(m_background);
    m_image.setDotsPerMeterX(DotsPerMeter);
    m_image.setDotsPerMeterY(DotsPerMeter);
}

const QImage &ClockSurface::image() const
{
    return m_image;
}

const QImage &ClockSurface::picture() const
{
    return m_picture;
}

void ClockSurface::setDrawWidth(int width)
{
    // At least 1, since a width of 0 would make dot draw nothing.
    m_drawWidth = qMax(width, 1);
}

void ClockSurface::setForeColor(const QColor &colour)
{
    m_foreColor = colour;
}

void ClockSurface::setFillColor(const QColor &colour)
{
    m_fillColor = colour;
}

QColor ClockSurface::fillColor() const
{
    return m_fillColor;
}

void ClockSurface::setFont(const QFont &font)
{
    m_font = font;
    // A font passed in brings its own strategy, so smoothing is switched off again for each one.
    m_font.setStyleStrategy(QFont::NoAntialias);
}

QFont ClockSurface::font() const
{
    return m_font;
}

int ClockSurface::roundPixel(double value)
{
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

static QPoint pixel(QPointF p)
{
    return {ClockSurface::roundPixel(p.x()), ClockSurface::roundPixel(p.y())};
}

// Render hints belong to one painter, so each new painter has to come through here.
void ClockSurface::begin(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
}

void ClockSurface::line(QPointF from, QPointF to)
{
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    begin(painter);
    if (m_drawWidth == 1) {
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
        painter.setPen(QPen(m_foreColor, 0));
    } else {
        // The round caps reach half the pen width beyond both end points.
        painter.setPen(QPen(m_foreColor, m_drawWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.drawLine(pixel(from), pixel(to));
}

void ClockSurface::dot(QPointF at)
{
    // Written straight into the pixels: a face sets hundreds of dots.
    const QPoint p = pixel(at);
    // Width 3 at x = 10 covers 9 to 11, width 4 covers 8 to 11, one more to the left. Clipping to
    // the raster keeps the writes below inside it, and on a null image leaves no rows.
    const QRect square = QRect(p.x() - m_drawWidth / 2, p.y() - m_drawWidth / 2, m_drawWidth, m_drawWidth)
                             .intersected(m_image.rect());
    const QRgb colour = m_foreColor.rgb();
    for (int y = square.top(); y <= square.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        for (int x = square.left(); x <= square.right(); ++x)
            line[x] = colour;
    }
}

// The outline is one pixel wide whatever setDrawWidth says, and the last corner is joined to the
// first.
void ClockSurface::polygon(const QPointF *corners, int count)
{
    if (m_image.isNull())
        return;
    QPolygon shape;
    for (int i = 0; i < count; ++i)
        shape.append(pixel(corners[i]));
    QPainter painter(&m_image);
    begin(painter);
    painter.setPen(QPen(m_foreColor, 0));
    painter.setBrush(m_fillColor);
    painter.drawPolygon(shape);
}

void ClockSurface::circle(QPointF centre, double radius)
{
    if (m_image.isNull())
        return;
    // Centre and radius are rounded separately, so the circle keeps its size wherever it stands.
    const int r = roundPixel(radius);
    QPainter painter(&m_image);
    begin(painter);
    painter.setPen(QPen(m_foreColor, m_drawWidth == 1 ? 0 : m_drawWidth));
    painter.setBrush(m_fillColor);
    painter.drawEllipse(pixel(centre), r, r);
}

void ClockSurface::print(QPointF topLeft, const QString &text)
{
    if (m_image.isNull())
        return;
    const QPoint p = pixel(topLeft);
    QPainter painter(&m_image);
    begin(painter);
    painter.setFont(m_font);
    painter.setPen(m_foreColor);
    // drawText expects the baseline, so the ascent is added: a top of 20 and an ascent of 15 put
    // it at 35.
    painter.drawText(p.x(), p.y() + painter.fontMetrics().ascent(), text);
}

// Text is measured at the raster's resolution even before the first resize gave it pixels.
static const QPaintDevice *metricsDevice(const QImage &image)
{
    static const QImage fallback = [] {
        QImage one(1, 1, QImage::Format_RGB32);
        one.setDotsPerMeterX(DotsPerMeter);
        one.setDotsPerMeterY(DotsPerMeter);
        return one;
    }();
    return image.isNull() ? &fallback : &image;
}

// This is the distance to where the next text would start, which can differ from the width of the
// visible ink.
int ClockSurface::textWidth(const QString &text) const
{
    return QFontMetrics(m_font, metricsDevice(m_image)).horizontalAdvance(text);
}

// Depends on the font alone: ascent plus descent, the same for every text.
int ClockSurface::textHeight() const
{
    return QFontMetrics(m_font, metricsDevice(m_image)).height();
}
