#include "fingerprint/sdk/Segmentation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace fpsdk {

namespace {

using Mask = Grid<std::uint8_t>;

Mask morph(const Mask &in, bool dilate)
{
    Mask out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            bool any = false, all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const bool v = in.contains(x + dx, y + dy) && in.at(x + dx, y + dy);
                    any |= v;
                    all &= v;
                }
            out.at(x, y) = dilate ? any : all;
        }
    return out;
}

// Labels 4-connected regions of `value`; returns a label grid (0 = other value).
std::vector<int> label(const Mask &m, std::uint8_t value, std::vector<int> &sizes)
{
    std::vector<int> labels(m.data.size(), 0);
    std::vector<int> stack;
    sizes.assign(1, 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const size_t i = size_t(y) * size_t(m.width) + size_t(x);
            if (m.data[i] != value || labels[i])
                continue;
            const int id = int(sizes.size());
            sizes.push_back(0);
            stack.push_back(int(i));
            labels[i] = id;
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                ++sizes[size_t(id)];
                const int px = p % m.width, py = p / m.width;
                const int nx[4] = {px - 1, px + 1, px, px};
                const int ny[4] = {py, py, py - 1, py + 1};
                for (int k = 0; k < 4; ++k) {
                    if (!m.contains(nx[k], ny[k]))
                        continue;
                    const size_t j = size_t(ny[k]) * size_t(m.width) + size_t(nx[k]);
                    if (m.data[j] == value && !labels[j]) {
                        labels[j] = id;
                        stack.push_back(int(j));
                    }
                }
            }
        }
    return labels;
}

} // namespace

Segmentation Segmentation::compute(const OrientationField &field, int width, int height)
{
    const int bw = field.blocksX(), bh = field.blocksY();
    std::vector<float> energies;
    energies.reserve(size_t(bw * bh));
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            energies.push_back(field.blockEnergy(x, y));
    std::vector<float> sorted = energies;
    std::sort(sorted.begin(), sorted.end());
    const float high = sorted[size_t(float(sorted.size() - 1) * 0.95f)];
    // Ridges give strong gradients; the threshold follows the image's own contrast, with a
    // floor so that a blank or flat picture has no finger area at all. Dry and faint parts of a
    // finger give a small fraction of the strongest blocks' energy and still belong to it.
    const float threshold = std::max(0.05f * high, 12.0f);

    Mask m(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const float e = field.blockEnergy(x, y), c = field.blockCoherence(x, y);
            m.at(x, y) = e > threshold && (c > 0.1f || e > 3 * threshold);
        }
    m = morph(morph(m, true), false);   // close small gaps
    m = morph(morph(m, false), true);   // drop specks

    Segmentation s;
    std::vector<int> sizes;
    std::vector<int> fg = label(m, 1, sizes);
    const int best = int(std::max_element(sizes.begin() + 1 < sizes.end() ? sizes.begin() + 1 : sizes.begin(),
                                          sizes.end()) - sizes.begin());
    s.m_blocks = Mask(bw, bh);
    if (sizes.size() > 1) {
        for (size_t i = 0; i < fg.size(); ++i)
            s.m_blocks.data[i] = fg[i] == best;
        // Fill holes: background regions that do not touch the border.
        Mask bg = s.m_blocks;
        std::vector<int> bgSizes;
        std::vector<int> bgl = label(bg, 0, bgSizes);
        std::vector<std::uint8_t> touches(bgSizes.size(), 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (x == 0 || y == 0 || x == bw - 1 || y == bh - 1)
                    touches[size_t(bgl[size_t(y * bw + x)])] = 1;
        for (size_t i = 0; i < bgl.size(); ++i)
            if (bgl[i] && !touches[size_t(bgl[i])])
                s.m_blocks.data[i] = 1;
    }
    s.m_count = int(std::count(s.m_blocks.data.begin(), s.m_blocks.data.end(), 1));

    // Chamfer distance to the background at pixel level; the image border counts as background.
    // Worked out on a copy with a one-pixel border of zeros, so no step needs a range test.
    constexpr int B = OrientationField::kBlock;
    const int pw = width + 2;
    std::vector<float> d(size_t(pw) * size_t(height + 2), 0.0f);
    const float big = 1e6f;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *blocks = &s.m_blocks.at(0, std::min(y / B, bh - 1));
        float *row = &d[size_t(y + 1) * size_t(pw) + 1];
        for (int x = 0; x < width; ++x)
            row[x] = blocks[std::min(x / B, bw - 1)] ? big : 0.0f;
    }
    const std::ptrdiff_t up = -std::ptrdiff_t(pw), down = pw;
    // The previous row's terms first: only the neighbour on the same row is on the critical path.
    auto forward = [&](float *q) {
        if (*q > 0) {
            const float fromAbove = std::min({*q, q[up] + 1.0f, q[up - 1] + 1.4142f, q[up + 1] + 1.4142f});
            *q = std::min(fromAbove, q[-1] + 1.0f);
        }
    };
    auto backward = [&](float *q) {
        if (*q > 0) {
            const float fromBelow = std::min({*q, q[down] + 1.0f, q[down + 1] + 1.4142f, q[down - 1] + 1.4142f});
            *q = std::min(fromBelow, q[1] + 1.0f);
        }
    };
    // Rows go in groups of four, each two pixels behind the one before it: a pixel's inputs are
    // then all final, as in a plain row-by-row scan, and the four rows' chains overlap.
    constexpr int kRows = 4;
    auto at = [&](int x, int y) { return &d[size_t(y + 1) * size_t(pw) + 1 + size_t(x)]; };
    for (int y0 = 0; y0 < height; y0 += kRows) {
        const int rows = std::min(kRows, height - y0);
        for (int t = 0; t < width + 2 * (rows - 1); ++t)
            for (int r = 0; r < rows; ++r) {
                const int x = t - 2 * r;
                if (x >= 0 && x < width)
                    forward(at(x, y0 + r));
            }
    }
    for (int y0 = height - 1; y0 >= 0; y0 -= kRows) {
        const int rows = std::min(kRows, y0 + 1);
        for (int t = 0; t < width + 2 * (rows - 1); ++t)
            for (int r = 0; r < rows; ++r) {
                const int x = width - 1 - (t - 2 * r);
                if (x >= 0 && x < width)
                    backward(at(x, y0 - r));
            }
    }
    s.m_depth = FloatGrid(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(&d[size_t(y + 1) * size_t(pw) + 1], width, &s.m_depth.at(0, y));
    return s;
}

} // namespace fpsdk
