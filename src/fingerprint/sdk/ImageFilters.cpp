#include "fingerprint/sdk/ImageFilters.h"
#include "fingerprint/sdk/ScratchBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fpsdk {

FloatGrid ImageFilters::toFloat(const GreyImage &image)
{
    FloatGrid out(image.width, image.height);
    for (size_t i = 0; i < image.data.size(); ++i)
        out.data[i] = float(image.data[i]);
    return out;
}

namespace {

// Gives the grid the size asked for, keeping its storage when it is large enough; the values
// are left as they were.
void reshape(FloatGrid &g, int w, int h)
{
    g.width = w;
    g.height = h;
    releaseIfOversized(g.data, std::size_t(w) * std::size_t(h));
    g.data.resize(std::size_t(w) * std::size_t(h));
}

} // namespace

FloatGrid ImageFilters::gaussianBlur(const FloatGrid &in, float sigma)
{
    FloatGrid out;
    gaussianBlur(in, sigma, out);
    return out;
}

void ImageFilters::gaussianBlur(const FloatGrid &in, float sigma, FloatGrid &out)
{
    const int r = std::max(1, int(std::ceil(sigma * 2.5f)));
    std::vector<float> k(size_t(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[size_t(i + r)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float &v : k)
        v /= sum;
    const int w = in.width, h = in.height;
    // Both passes add their taps onto zero.
    thread_local FloatGrid tmp;
    reshape(tmp, w, h);
    std::fill(tmp.data.begin(), tmp.data.end(), 0.0f);
    reshape(out, w, h);
    std::fill(out.data.begin(), out.data.end(), 0.0f);
    // Edge clamping only where the kernel reaches past the border; in between, each tap is
    // added to a whole run of pixels at once, in the same order as pixel by pixel.
    for (int y = 0; y < h; ++y) {
        const float *row = &in.at(0, y);
        float *dst = &tmp.at(0, y);
        auto edge = [&](int x) {
            float acc = 0;
            for (int i = -r; i <= r; ++i)
                acc += k[size_t(i + r)] * row[std::clamp(x + i, 0, w - 1)];
            dst[x] = acc;
        };
        const int first = std::min(r, w), last = std::max(first, w - r); // middle: [first, last)
        for (int x = 0; x < first; ++x)
            edge(x);
        for (int i = -r; i <= r; ++i) {
            const float ki = k[size_t(i + r)];
            for (int x = first; x < last; ++x)
                dst[x] += ki * row[x + i];
        }
        for (int x = last; x < w; ++x)
            edge(x);
    }
    for (int y = 0; y < h; ++y) {
        float *dst = &out.at(0, y);
        for (int i = -r; i <= r; ++i) {
            const float *src = &tmp.at(0, std::clamp(y + i, 0, h - 1));
            const float ki = k[size_t(i + r)];
            for (int x = 0; x < w; ++x)
                dst[x] += ki * src[x];
        }
    }
}

void ImageFilters::sobel(const FloatGrid &in, FloatGrid &gx, FloatGrid &gy)
{
    const int w = in.width, h = in.height;
    // Every pixel is written below.
    reshape(gx, w, h);
    reshape(gy, w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
        const float *up = &in.at(0, y0), *mid = &in.at(0, y), *down = &in.at(0, y1);
        float *ox = &gx.at(0, y), *oy = &gy.at(0, y);
        auto at = [&](int x) {
            const int x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
            const float a = up[x0], b = up[x], c = up[x1];
            const float d = mid[x0], f = mid[x1];
            const float g = down[x0], hh = down[x], i = down[x1];
            ox[x] = ((c + 2 * f + i) - (a + 2 * d + g)) / 8.0f;
            oy[x] = ((g + 2 * hh + i) - (a + 2 * b + c)) / 8.0f;
        };
        if (w < 3) {
            for (int x = 0; x < w; ++x)
                at(x);
            continue;
        }
        at(0);
        for (int x = 1; x < w - 1; ++x) {
            const float a = up[x - 1], b = up[x], c = up[x + 1];
            const float d = mid[x - 1], f = mid[x + 1];
            const float g = down[x - 1], hh = down[x], i = down[x + 1];
            ox[x] = ((c + 2 * f + i) - (a + 2 * d + g)) / 8.0f;
            oy[x] = ((g + 2 * hh + i) - (a + 2 * b + c)) / 8.0f;
        }
        at(w - 1);
    }
}

namespace {

// One output pixel from the window sums: the same formula everywhere, so that the vectorised
// middle of each row gives exactly what the edges would.
[[gnu::always_inline]] inline float normalized(float value, double sum, double sum2, double n)
{
    const double mean = sum / n;
    const double dev = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    const double v = (value - mean) / std::max(dev, 6.0);
    return float(std::clamp(v, -3.0, 3.0));
}

// One row of localNormalize from the window sums of its columns, as prefix sums over x:
// the window [xa, xb) holds p[xb] - p[xa] (exact: sums of whole grey levels).
[[gnu::target_clones("avx2", "default")]] void normalizeRow(const std::uint8_t *src, const double *p, const double *p2,
                                                             int w, int radius, int rows, float *dst)
{
    auto edge = [&](int x) {
        const int xa = std::max(0, x - radius), xb = std::min(w, x + radius + 1);
        dst[x] = normalized(src[x], p[xb] - p[xa], p2[xb] - p2[xa], double(xb - xa) * double(rows));
    };
    const int first = std::min(radius, w), last = std::max(first, w - radius - 1); // middle: [first, last)
    for (int x = 0; x < first; ++x)
        edge(x);
    const double n = double(2 * radius + 1) * double(rows);
    for (int x = first; x < last; ++x)
        dst[x] = normalized(src[x], p[x + radius + 1] - p[x - radius], p2[x + radius + 1] - p2[x - radius], n);
    for (int x = last; x < w; ++x)
        edge(x);
}

} // namespace

FloatGrid ImageFilters::localNormalize(const GreyImage &in, int radius)
{
    FloatGrid out;
    localNormalize(in, radius, out);
    return out;
}

void ImageFilters::localNormalize(const GreyImage &in, int radius, FloatGrid &out)
{
    const int w = in.width, h = in.height;
    reshape(out, w, h); // every pixel is written below
    // Sums over the window's rows, per column, moved down one row at a time.
    std::vector<std::int64_t> column(size_t(w), 0), column2(size_t(w), 0);
    std::vector<double> p(size_t(w) + 1, 0.0), p2(size_t(w) + 1, 0.0);
    int top = 0, bottom = 0; // rows [top, bottom) are in the column sums
    for (int y = 0; y < h; ++y) {
        const int ya = std::max(0, y - radius), yb = std::min(h, y + radius + 1);
        for (; bottom < yb; ++bottom) {
            const std::uint8_t *row = &in.at(0, bottom);
            for (int x = 0; x < w; ++x) {
                column[size_t(x)] += row[x];
                column2[size_t(x)] += int(row[x]) * int(row[x]);
            }
        }
        for (; top < ya; ++top) {
            const std::uint8_t *row = &in.at(0, top);
            for (int x = 0; x < w; ++x) {
                column[size_t(x)] -= row[x];
                column2[size_t(x)] -= int(row[x]) * int(row[x]);
            }
        }
        std::int64_t run = 0, run2 = 0;
        for (int x = 0; x < w; ++x) {
            run += column[size_t(x)];
            run2 += column2[size_t(x)];
            p[size_t(x) + 1] = double(run);
            p2[size_t(x) + 1] = double(run2);
        }
        normalizeRow(&in.at(0, y), p.data(), p2.data(), w, radius, yb - ya, &out.at(0, y));
    }
}

GreyImage ImageFilters::resize(const GreyImage &in, int width, int height)
{
    GreyImage out(width, height);
    const float sx = float(in.width) / float(width), sy = float(in.height) / float(height);
    for (int y = 0; y < height; ++y) {
        const float fy = std::clamp((float(y) + 0.5f) * sy - 0.5f, 0.0f, float(in.height - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, in.height - 1);
        const float wy = fy - float(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((float(x) + 0.5f) * sx - 0.5f, 0.0f, float(in.width - 1));
            const int x0 = int(fx), x1 = std::min(x0 + 1, in.width - 1);
            const float wx = fx - float(x0);
            const float top = in.at(x0, y0) * (1 - wx) + in.at(x1, y0) * wx;
            const float bottom = in.at(x0, y1) * (1 - wx) + in.at(x1, y1) * wx;
            out.at(x, y) = std::uint8_t(std::lround(top * (1 - wy) + bottom * wy));
        }
    }
    return out;
}

} // namespace fpsdk
