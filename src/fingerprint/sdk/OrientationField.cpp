/*
 * Derives a ridge direction for each block from the picture's gradients and answers queries about
 * it. compute() blurs and differentiates the picture, averages the gradients per block as
 * doubled-angle vectors, then smooths those into m_cos2 and m_sin2. smooth() later rewrites these
 * vectors in place, steered by the coherence that compute() left. Both derive m_angle anew from
 * the final vectors, so the two stay in step, while angleAt() interpolates the vectors themselves.
 */
#include "fingerprint/sdk/OrientationField.h"

#include "fingerprint/sdk/ImageFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace fpsdk {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Halving atan2's result undoes the doubling and gives (-pi/2, pi/2]; the quarter turn moves that
// to (0, pi], and pi folds to 0. A purely horizontal gradient (1, 0) gives pi/2, a vertical ridge.
// A zero vector gives pi/2 too, so the angle alone does not tell that a block has no direction.
float ridgeAngle(float c2, float s2)
{
    // The gradient's doubled angle; the ridge runs across the gradient.
    float a = 0.5f * std::atan2(s2, c2) + kPi / 2;
    if (a >= kPi)
        a -= kPi;
    if (a < 0)
        a += kPi;
    return a;
}

// The sums are not divided by the kernel's or the weights' total, so only their direction means
// anything; callers take the angle or normalise. The outputs are replaced before the inputs are
// read, so they must be different grids.
void gaussianOnBlocks(const FloatGrid &c, const FloatGrid &s, const FloatGrid *weight, float sigma,
                      FloatGrid &oc, FloatGrid &os)
{
    // The window reaches two sigmas: sigma 1 gives 5x5 blocks, sigma 2.5 gives 11x11.
    const int r = std::max(1, int(std::ceil(sigma * 2)));
    const int side = 2 * r + 1;
    std::vector<float> kernel(size_t(side * side));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            kernel[size_t((dy + r) * side + dx + r)] = std::exp(-float(dx * dx + dy * dy) / (2 * sigma * sigma));
    const int w = c.width, h = c.height;
    oc = FloatGrid(w, h);
    os = FloatGrid(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float ac = 0, as = 0;
            if (x >= r && y >= r && x + r < w && y + r < h) {
                // The whole window inside: the same sums without range tests.
                for (int dy = -r; dy <= r; ++dy) {
                    const float *kr = &kernel[size_t((dy + r) * side)];
                    const float *cr = &c.at(x - r, y + dy), *sr = &s.at(x - r, y + dy);
                    const float *wr = weight ? &weight->at(x - r, y + dy) : nullptr;
                    for (int i = 0; i < side; ++i) {
                        float k = kr[i];
                        if (wr)
                            k *= wr[i];
                        ac += k * cr[i];
                        as += k * sr[i];
                    }
                }
            } else {
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        // Leaving out neighbours beyond the grid shortens both sums alike and does
                        // not turn the vector towards a made-up border value.
                        if (!c.contains(xx, yy))
                            continue;
                        float k = kernel[size_t((dy + r) * side + dx + r)];
                        if (weight)
                            k *= weight->at(xx, yy);
                        ac += k * c.at(xx, yy);
                        as += k * s.at(xx, yy);
                    }
            }
            oc.at(x, y) = ac;
            os.at(x, y) = as;
        }
}

} // namespace

OrientationField OrientationField::compute(const FloatGrid &image)
{
    // Picture-sized intermediates, kept per thread so that each picture does not allocate
    // (and fault in) them afresh.
    thread_local FloatGrid blurred, gx, gy;
    ImageFilters::gaussianBlur(image, 1.0f, blurred);
    ImageFilters::sobel(blurred, gx, gy);
    // Rounded up so that a partial block at the right or bottom edge counts: 500 pixels give 63
    // blocks, the last 4 pixels wide.
    const int bw = (image.width + kBlock - 1) / kBlock, bh = (image.height + kBlock - 1) / kBlock;

    // Per-block sums over a 16x16 window centred on the block.
    FloatGrid gxx(bw, bh), gxy(bw, bh), gmag(bw, bh);
    const int w = image.width, h = image.height;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const int x0 = std::max(0, bx * kBlock - 4), x1 = std::min(w, bx * kBlock + kBlock + 4);
            const int y0 = std::max(0, by * kBlock - 4), y1 = std::min(h, by * kBlock + kBlock + 4);
            float sxx = 0, sxy = 0, sm = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float a = gx.at(x, y), b = gy.at(x, y);
                    // The gradient squared as a complex number, which doubles its angle. The two
                    // flanks of a ridge have opposite gradients, (a, b) and (-a, -b); these would
                    // cancel in a plain sum but here give the same vector.
                    sxx += a * a - b * b;
                    sxy += 2 * a * b;
                    sm += a * a + b * b;
                }
            // Windows are cut off at the picture's edge, so the mean is over the pixels really
            // summed.
            const float n = float((x1 - x0) * (y1 - y0));
            gxx.at(bx, by) = sxx / n;
            gxy.at(bx, by) = sxy / n;
            gmag.at(bx, by) = sm / n;
        }

    OrientationField f;
    f.m_energy = gmag;
    f.m_coherence = FloatGrid(bw, bh);
    // Length of the summed vector over the sum of the lengths: 1 when all gradients lie along one
    // line, near 0 when they point everywhere. Flat blocks get 0 instead of a division by almost
    // nothing.
    for (size_t i = 0; i < gmag.data.size(); ++i)
        f.m_coherence.data[i] = gmag.data[i] > 1e-6f ? std::hypot(gxx.data[i], gxy.data[i]) / gmag.data[i] : 0.0f;
    gaussianOnBlocks(gxx, gxy, nullptr, 1.0f, f.m_cos2, f.m_sin2);
    f.m_angle = FloatGrid(bw, bh);
    for (size_t i = 0; i < gmag.data.size(); ++i)
        f.m_angle.data[i] = ridgeAngle(f.m_cos2.data[i], f.m_sin2.data[i]);
    return f;
}

void OrientationField::smooth(const Grid<std::uint8_t> &mask)
{
    // Unit vectors weighted by coherence, so noisy blocks follow their reliable neighbours.
    const int w = m_angle.width, h = m_angle.height;
    // Copies, because the members are overwritten below while every block needs its neighbours'
    // old directions.
    FloatGrid c(w, h), s(w, h), weight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float n = std::hypot(m_cos2.at(x, y), m_sin2.at(x, y));
            if (n > 1e-9f) {
                c.at(x, y) = m_cos2.at(x, y) / n;
                s.at(x, y) = m_sin2.at(x, y) / n;
            }
            // The 0.05 lets a masked block without coherence still count a little; one of
            // coherence 0.9 weighs 0.95, 19 times as much.
            weight.at(x, y) = mask.at(x, y) ? 0.05f + m_coherence.at(x, y) : 0.0f;
        }
    FloatGrid wide_c, wide_s, narrow_c, narrow_s;
    gaussianOnBlocks(c, s, &weight, 2.5f, wide_c, wide_s);
    gaussianOnBlocks(c, s, &weight, 1.0f, narrow_c, narrow_s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where the wide average is coherent, trust it; near cores and deltas it is not.
            const float nw = std::hypot(wide_c.at(x, y), wide_s.at(x, y));
            const float nn = std::hypot(narrow_c.at(x, y), narrow_s.at(x, y));
            float cc = narrow_c.at(x, y), ss = narrow_s.at(x, y);
            if (nw > 1e-9f && nn > 1e-9f) {
                const float coh = m_coherence.at(x, y);
                // The share of the wide average falls as the block's own coherence rises: 0.2
                // gives 0.7, 0.4 gives 0.4, and from two thirds up only the narrow one counts.
                const float t = std::clamp(1.0f - coh * 1.5f, 0.0f, 1.0f);
                // Both are brought to unit length first; otherwise the wide sum, over more blocks,
                // would outweigh its share.
                cc = (1 - t) * narrow_c.at(x, y) / nn + t * wide_c.at(x, y) / nw;
                ss = (1 - t) * narrow_s.at(x, y) / nn + t * wide_s.at(x, y) / nw;
            }
            m_cos2.at(x, y) = cc;
            m_sin2.at(x, y) = ss;
            m_angle.at(x, y) = ridgeAngle(cc, ss);
        }
}

float OrientationField::angleAt(float x, float y) const
{
    // A block's value belongs to its centre, hence the half: pixel 4 maps to block 0 and pixel 12
    // to block 1. Pixels beyond the outermost centres take the edge block's value. The field must
    // have at least one block.
    const float bx = std::clamp(x / kBlock - 0.5f, 0.0f, float(m_angle.width - 1));
    const float by = std::clamp(y / kBlock - 0.5f, 0.0f, float(m_angle.height - 1));
    // Angles cannot be averaged directly: 0.1 and 3.0 are nearly the same direction, yet their
    // mean, 1.55, lies across both.
    const float c = ImageFilters::sample(m_cos2, bx, by);
    const float s = ImageFilters::sample(m_sin2, bx, by);
    return ridgeAngle(c, s);
}

float OrientationField::coherenceAt(int x, int y) const
{
    // Takes the block holding the pixel, without interpolation; positions outside the picture use
    // the nearest edge block.
    const int bx = std::clamp(x / kBlock, 0, m_coherence.width - 1);
    const int by = std::clamp(y / kBlock, 0, m_coherence.height - 1);
    return m_coherence.at(bx, by);
}

} // namespace fpsdk
