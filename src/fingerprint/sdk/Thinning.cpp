#include "Thinning.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace fpsdk {

namespace {

// Neighbours as bits: p2 (north) is bit 0, then clockwise p3 .. p9 (north-west) bit 7.
struct Rules {
    // deletable[pass][code]: the pixel may go in that sub-iteration of Zhang-Suen.
    std::array<std::array<std::uint8_t, 256>, 2> deletable{};
    Rules()
    {
        for (int code = 0; code < 256; ++code) {
            int p[8];
            for (int i = 0; i < 8; ++i)
                p[i] = code >> i & 1;
            const int p2 = p[0], p3 = p[1], p4 = p[2], p5 = p[3], p6 = p[4], p7 = p[5], p8 = p[6], p9 = p[7];
            const int b = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
            const int a = (!p2 && p3) + (!p3 && p4) + (!p4 && p5) + (!p5 && p6) + (!p6 && p7) + (!p7 && p8)
                + (!p8 && p9) + (!p9 && p2);
            if (b < 2 || b > 6 || a != 1)
                continue;
            deletable[0][size_t(code)] = p2 * p4 * p6 == 0 && p4 * p6 * p8 == 0;
            deletable[1][size_t(code)] = p2 * p4 * p8 == 0 && p2 * p6 * p8 == 0;
        }
    }
};

const Rules &rules()
{
    static const Rules r;
    return r;
}

} // namespace

void Thinning::thin(Grid<std::uint8_t> &img)
{
    const int w = img.width, h = img.height;
    if (w < 3 || h < 3)
        return;
    // Zhang-Suen with two sub-iterations, followed by removal of staircase corners so that
    // every line pixel has exactly the neighbours a crossing-number test expects. The work is
    // done on a copy with a one-pixel empty border, so neighbours need no range tests.
    // The working buffers are kept per thread, so a picture allocates (and faults in) nothing.
    const int pw = w + 2;
    thread_local std::vector<std::uint8_t> pad;
    pad.assign(size_t(pw) * size_t(h + 2), 0);
    for (int y = 0; y < h; ++y)
        std::copy_n(&img.at(0, y), w, &pad[size_t(y + 1) * size_t(pw) + 1]);
    const std::ptrdiff_t N = -std::ptrdiff_t(pw), S = pw;
    auto code = [&](size_t i) {
        const std::uint8_t *q = &pad[i];
        return unsigned(q[N] != 0) | unsigned(q[N + 1] != 0) << 1 | unsigned(q[1] != 0) << 2 | unsigned(q[S + 1] != 0) << 3
            | unsigned(q[S] != 0) << 4 | unsigned(q[S - 1] != 0) << 5 | unsigned(q[-1] != 0) << 6
            | unsigned(q[N - 1] != 0) << 7;
    };
    const Rules &r = rules();
    thread_local std::vector<size_t> remove;
    // Only set pixels can change: keep a list of them instead of scanning the whole picture.
    thread_local std::vector<size_t> live;
    live.clear();
    for (size_t i = 0; i < pad.size(); ++i)
        if (pad[i])
            live.push_back(i);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            const auto &table = r.deletable[size_t(pass)];
            // Branch-free collection: whether a pixel goes is close to a coin toss.
            remove.resize(live.size());
            size_t count = 0;
            for (const size_t index : live) {
                remove[count] = index;
                count += pad[index] & table[code(index)];
            }
            for (size_t i = 0; i < count; ++i)
                pad[remove[i]] = 0;
            changed |= count > 0;
        }
        live.erase(std::remove_if(live.begin(), live.end(), [&](size_t i) { return !pad[i]; }), live.end());
    }
    // A pixel whose two 4-neighbours at a right angle are both set, with the corner between
    // them empty and nothing opposite, is a redundant staircase step. Pixels are removed one
    // after the other, in row order, each test seeing the earlier removals.
    for (const size_t index : live) {
        if (!pad[index])
            continue;
        const std::uint8_t *q = &pad[index];
        const int n = q[N], e = q[1], s = q[S], wv = q[-1];
        const int ne = q[N + 1], se = q[S + 1], sw = q[S - 1], nw = q[N - 1];
        const bool step = (n && e && !s && !wv && !sw) || (e && s && !n && !wv && !nw) || (s && wv && !n && !e && !ne)
            || (wv && n && !s && !e && !se);
        if (step)
            pad[index] = 0;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(&pad[size_t(y + 1) * size_t(pw) + 1], w, &img.at(0, y));
}

} // namespace fpsdk
