#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QRgb>

#include <optional>
#include <vector>

// A pixel raster with the classic window-system drawing primitives, exact to
// the pixel: rectangles are half-open (right and bottom excluded), lines leave
// their end point out, and every write is clipped to the image and to an
// optional shape. Controls paint into it and hand the image to the screen.
class RasterSurface
{
public:
    RasterSurface() = default;
    RasterSurface(int width, int height);

    // Resizes and clears to black; the shape is dropped. Never fails (a
    // non-positive size gives an empty surface that paints nothing).
    void resize(int width, int height);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Limits every later write and read to the pixels of shape; an empty
    // region removes the limit.
    void setShape(const QRegion &shape);
    bool insideShape(int x, int y) const;
    // The shape as given (empty: none), for painters that draw text or pictures.
    const QRegion &shape() const { return m_shapeRegion; }

    // Pixels with left <= x < right and top <= y < bottom; nothing when empty.
    void fill(int left, int top, int right, int bottom, QRgb color);
    // One-pixel border of the rectangle: columns left and right-1, rows top
    // and bottom-1; nothing when the rectangle is empty.
    void frame(int left, int top, int right, int bottom, QRgb color);
    // Closed outline through the four corners, each side drawn by line().
    void frame(const QPoint (&corners)[4], QRgb color);
    // Straight line from (x1, y1) towards (x2, y2); the end point is not
    // painted. Returns the end point, where the next connected line starts.
    QPoint line(int x1, int y1, int x2, int y2, QRgb color);
    void pixel(int x, int y, QRgb color);
    // The dotted keyboard-focus rectangle, drawn by inverting every other
    // pixel of the border, so that drawing it twice removes it.
    void focusRect(int left, int top, int right, int bottom);
    // The pixel's colour, or nothing outside the image or the shape.
    std::optional<QRgb> pixelAt(int x, int y) const;

    const QImage &image() const { return m_image; }
    QImage &image() { return m_image; }

private:
    void put(int x, int y, QRgb color);
    void invert(int x, int y);

    QImage m_image;
    std::vector<bool> m_shape; // empty: no shape limit
    QRegion m_shapeRegion;
};
