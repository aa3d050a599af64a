/*
 * Renders a sample's grey pixels into an RGB picture of the set size, optionally stretching
 * contrast first, then scaling and centring on white.
 */
#include "fingerprint/sdk/Sample.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fpsdk {

namespace {

int clampSide(float value, int fallback)
{
    // Written as a negated test so that NaN also takes the fallback: an unset side of 0 gives the
    // image's own side, 5000 gives 4000.
    if (!(value >= 1.0f))
        return fallback;
    return int(std::lround(std::min(value, 4000.0f)));
}

} // namespace

QImage Sample::picture() const
{
    if (isEmpty())
        return {};
    QImage grey(m_image.width, m_image.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its scan lines to 4-byte boundaries.
    for (int y = 0; y < m_image.height; ++y)
        std::memcpy(grey.scanLine(y), &m_image.at(0, y), size_t(m_image.width));
    if (m_setting == 2) {
        const auto [lo, hi] = std::minmax_element(m_image.data.begin(), m_image.data.end());
        // At least 1, so a flat picture doesn't divide by zero. With greys 50..200, 125 becomes 75
        // * 255 / 150 = 127.
        const int range = std::max(1, int(*hi) - int(*lo));
        for (int y = 0; y < grey.height(); ++y) {
            uchar *row = grey.scanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                row[x] = uchar((int(row[x]) - int(*lo)) * 255 / range);
        }
    }
    const int width = clampSide(m_pictureWidth, m_image.width);
    const int height = clampSide(m_pictureHeight, m_image.height);
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    const QImage scaled = grey.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
    return out;
}

} // namespace fpsdk
