#include "fingerprint/sdk/RidgeFrequency.h"

#include "fingerprint/sdk/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fpsdk {

namespace {

// Mean distance between successive maxima of the profile, or 0 when there are too few.
float profilePeriod(const float *p, int n)
{
    int first = -1, last = -1, peaks = 0;
    for (int i = 2; i < n - 2; ++i)
        if (p[i] > p[i - 1] && p[i] >= p[i + 1] && p[i] > p[i - 2] && p[i] >= p[i + 2]) {
            if (first < 0)
                first = i;
            last = i;
            ++peaks;
        }
    if (peaks < 2)
        return 0;
    float lo = p[0], hi = p[0];
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    if (hi - lo < 0.5f)
        return 0;
    return float(last - first) / float(peaks - 1);
}

constexpr int L = 32; // profile samples across the ridges
constexpr int W = 7;  // samples averaged along them, 2 pixels apart

// The grey profile across the ridges through (cx, cy), for a window that lies inside the
// picture with a pixel to spare: plain bilinear sampling, the same values ImageFilters::sample
// gives there, summed in the same order but many samples at once.
[[gnu::target_clones("avx2", "default")]] void interiorProfile(const FloatGrid &image, float cx, float cy, float nx,
                                                                float ny, float tx, float ty, float *profile)
{
    const float *d = image.data.data();
    const int w = image.width;
    float acc[L] = {};
    for (int j = 0; j < W; ++j) {
        const float v = 2.0f * (float(j) - W / 2.0f);
        for (int k = 0; k < L; ++k) {
            const float u = float(k) - L / 2.0f;
            const float x = cx + u * nx + v * tx, y = cy + u * ny + v * ty;
            const int x0 = int(x), y0 = int(y);
            const float fx = x - float(x0), fy = y - float(y0);
            const int i = y0 * w + x0;
            const float top = d[i] * (1 - fx) + d[i + 1] * fx;
            const float bottom = d[i + w] * (1 - fx) + d[i + w + 1] * fx;
            acc[k] += top * (1 - fy) + bottom * fy;
        }
    }
    for (int k = 0; k < L; ++k)
        profile[k] = acc[k] / W;
}

} // namespace

RidgeFrequency RidgeFrequency::compute(const FloatGrid &normalized, const OrientationField &field,
                                       const Segmentation &area)
{
    constexpr int B = OrientationField::kBlock;
    const int bw = field.blocksX(), bh = field.blocksY();
    RidgeFrequency f;
    f.m_period = FloatGrid(bw, bh, 0.0f);
    std::vector<float> found;
    float profile[L];
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            if (!area.blockMask().at(bx, by))
                continue;
            const float cx = float(bx * B) + B / 2.0f, cy = float(by * B) + B / 2.0f;
            const float a = field.blockAngle(bx, by);
            const float tx = std::cos(a), ty = std::sin(a); // along the ridge
            const float nx = -ty, ny = tx;                  // across it
            // Where the whole sampling window lies well inside the picture, no edge clamping
            // is needed and the plain bilinear formula gives the same values faster.
            bool inside = true;
            for (const float u : {-L / 2.0f, L / 2.0f - 1})
                for (const float v : {-float(W), float(W) - 2}) {
                    const float x = cx + u * nx + v * tx, y = cy + u * ny + v * ty;
                    inside = inside && x >= 1 && y >= 1 && x <= float(normalized.width - 3) && y <= float(normalized.height - 3);
                }
            if (inside) {
                interiorProfile(normalized, cx, cy, nx, ny, tx, ty, profile);
            } else {
                for (int k = 0; k < L; ++k) {
                    float acc = 0;
                    const float u = float(k) - L / 2.0f;
                    for (int j = 0; j < W; ++j) {
                        const float v = 2.0f * (float(j) - W / 2.0f);
                        acc += ImageFilters::sample(normalized, cx + u * nx + v * tx, cy + u * ny + v * ty);
                    }
                    profile[k] = acc / W;
                }
            }
            const float period = profilePeriod(profile, L);
            if (period >= kMinPeriod && period <= kMaxPeriod) {
                f.m_period.at(bx, by) = period;
                found.push_back(period);
            }
        }
    if (!found.empty()) {
        std::nth_element(found.begin(), found.begin() + long(found.size() / 2), found.end());
        f.m_median = found[found.size() / 2];
    }
    // Fill the gaps and smooth: average of the valid estimates in a 5x5 neighbourhood.
    FloatGrid smoothed(bw, bh, f.m_median);
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            float sum = 0;
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (f.m_period.contains(bx + dx, by + dy) && f.m_period.at(bx + dx, by + dy) > 0) {
                        sum += f.m_period.at(bx + dx, by + dy);
                        ++n;
                    }
            if (n >= 3)
                smoothed.at(bx, by) = sum / float(n);
        }
    f.m_period = std::move(smoothed);
    return f;
}

float RidgeFrequency::periodAt(int x, int y) const
{
    constexpr int B = OrientationField::kBlock;
    const int bx = std::clamp(x / B, 0, m_period.width - 1), by = std::clamp(y / B, 0, m_period.height - 1);
    return m_period.at(bx, by);
}

} // namespace fpsdk
