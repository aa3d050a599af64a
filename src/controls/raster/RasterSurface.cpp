#include "controls/raster/RasterSurface.h"

#include <algorithm>
#include <cstdlib>

RasterSurface::RasterSurface(int width, int height)
{
    resize(width, height);
}

void RasterSurface::resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        m_image = QImage();
    } else {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(Qt::black);
    }
    m_shape.clear();
    m_shapeRegion = QRegion();
}

void RasterSurface::setShape(const QRegion &shape)
{
    m_shape.clear();
    m_shapeRegion = m_image.isNull() ? QRegion() : shape;
    if (shape.isEmpty() || m_image.isNull())
        return;
    const int w = width();
    const int h = height();
    m_shape.assign(static_cast<size_t>(w) * h, false);
    for (const QRect &r : shape) {
        const QRect c = r.intersected(QRect(0, 0, w, h));
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x)
                m_shape[static_cast<size_t>(y) * w + x] = true;
    }
}

bool RasterSurface::insideShape(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return false;
    return m_shape.empty() || m_shape[static_cast<size_t>(y) * width() + x];
}

void RasterSurface::put(int x, int y, QRgb color)
{
    if (!insideShape(x, y))
        return;
    reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = 0xff000000u | color;
}

void RasterSurface::invert(int x, int y)
{
    if (!insideShape(x, y))
        return;
    QRgb &p = reinterpret_cast<QRgb *>(m_image.scanLine(y))[x];
    p = 0xff000000u | ((p ^ 0x00ffffffu) & 0x00ffffffu);
}

void RasterSurface::fill(int left, int top, int right, int bottom, QRgb color)
{
    const int l = std::max(left, 0);
    const int t = std::max(top, 0);
    const int r = std::min(right, width());
    const int b = std::min(bottom, height());
    if (l >= r || t >= b)
        return;
    const QRgb c = 0xff000000u | color;
    for (int y = t; y < b; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        if (m_shape.empty()) {
            std::fill(row + l, row + r, c);
        } else {
            for (int x = l; x < r; ++x)
                if (m_shape[static_cast<size_t>(y) * width() + x])
                    row[x] = c;
        }
    }
}

void RasterSurface::frame(int left, int top, int right, int bottom, QRgb color)
{
    if (left >= right || top >= bottom)
        return;
    fill(left, top, right, top + 1, color);
    fill(left, bottom - 1, right, bottom, color);
    fill(left, top, left + 1, bottom, color);
    fill(right - 1, top, right, bottom, color);
}

void RasterSurface::frame(const QPoint (&corners)[4], QRgb color)
{
    for (int i = 0; i < 4; ++i) {
        const QPoint &a = corners[i];
        const QPoint &b = corners[(i + 1) % 4];
        line(a.x(), a.y(), b.x(), b.y(), color);
    }
}

// Bresenham along the major axis. On the minor axis the pixel nearest to the
// ideal line is taken; an exact tie stays on the side of the start point.
// The pixel at (x2, y2) is never painted.
QPoint RasterSurface::line(int x1, int y1, int x2, int y2, QRgb color)
{
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    if (dx >= dy) {
        if (dy == 0) {
            // Horizontal runs are the common case (gradient rows): fill at once.
            if (sx > 0)
                fill(x1, y1, x2, y1 + 1, color);
            else
                fill(x2 + 1, y1, x1 + 1, y1 + 1, color);
            return QPoint(x2, y2);
        }
        for (int i = 0; i < dx; ++i) {
            // Offset on the minor axis: round(i * dy / dx), ties towards the start.
            const long long num = 2LL * i * dy + dx - 1;
            const int off = static_cast<int>(num / (2LL * dx));
            put(x1 + sx * i, y1 + sy * off, color);
        }
    } else {
        for (int i = 0; i < dy; ++i) {
            const long long num = 2LL * i * dx + dy - 1;
            const int off = static_cast<int>(num / (2LL * dy));
            put(x1 + sx * off, y1 + sy * i, color);
        }
    }
    return QPoint(x2, y2);
}

void RasterSurface::pixel(int x, int y, QRgb color)
{
    put(x, y, color);
}

void RasterSurface::focusRect(int left, int top, int right, int bottom)
{
    if (left >= right || top >= bottom)
        return;
    // The dot pattern is fixed to the surface, like a brush aligned at its
    // origin: a pixel is a dot when x + y is even. Each border pixel is visited
    // once, so a second call restores the image exactly.
    auto dot = [this](int x, int y) {
        if (((x + y) & 1) == 0)
            invert(x, y);
    };
    for (int x = left; x < right; ++x) {
        dot(x, top);
        if (bottom - 1 != top)
            dot(x, bottom - 1);
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        dot(left, y);
        if (right - 1 != left)
            dot(right - 1, y);
    }
}

std::optional<QRgb> RasterSurface::pixelAt(int x, int y) const
{
    if (!insideShape(x, y))
        return std::nullopt;
    return reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x] & 0x00ffffffu;
}
