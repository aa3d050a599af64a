#include "fingerprint/sdk/ScratchBuffer.h"
#include "fingerprint/sdk/Thinning.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace fpsdk {

namespace {

// One sub-iteration of Zhang-Suen over the padded pixels [from, to): marks in `del` the set
// pixels the rule removes, reading only `cur` (0 or 1 per pixel), and tells whether it marked
// any. The rule is written as arithmetic on whole rows rather than a table lookup per pixel,
// so the compiler can test 16 or 32 pixels at once. `eligible` is 1 where the input pixel
// may go at all (an odd value, as the lookup's `value & rule` allowed).
template <int Pass>
[[gnu::always_inline]] inline bool markPass(const std::uint8_t *cur, const std::uint8_t *eligible, std::uint8_t *del,
                                            std::size_t pw, std::size_t from, std::size_t to)
{
    std::uint8_t any = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::uint8_t p2 = cur[i - pw], p3 = cur[i - pw + 1], p4 = cur[i + 1], p5 = cur[i + pw + 1];
        const std::uint8_t p6 = cur[i + pw], p7 = cur[i + pw - 1], p8 = cur[i - 1], p9 = cur[i - pw - 1];
        // b: set neighbours; a: changes from empty to set going round them.
        const std::uint8_t b = std::uint8_t(p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9);
        const std::uint8_t a = std::uint8_t((p3 & (p2 ^ 1)) + (p4 & (p3 ^ 1)) + (p5 & (p4 ^ 1)) + (p6 & (p5 ^ 1))
                                            + (p7 & (p6 ^ 1)) + (p8 & (p7 ^ 1)) + (p9 & (p8 ^ 1)) + (p2 & (p9 ^ 1)));
        const std::uint8_t blocked = Pass == 0 ? std::uint8_t((p2 & p4 & p6) | (p4 & p6 & p8))
                                               : std::uint8_t((p2 & p4 & p8) | (p2 & p6 & p8));
        const std::uint8_t d = std::uint8_t(cur[i] & eligible[i] & std::uint8_t(b >= 2) & std::uint8_t(b <= 6)
                                            & std::uint8_t(a == 1) & (blocked ^ 1));
        del[i] = d;
        any |= d;
    }
    return any != 0;
}

[[gnu::target_clones("avx2", "default")]] bool subIteration(int pass, std::uint8_t *cur, const std::uint8_t *eligible,
                                                             std::uint8_t *del, std::size_t pw, std::size_t from,
                                                             std::size_t to)
{
    const bool any = pass == 0 ? markPass<0>(cur, eligible, del, pw, from, to) : markPass<1>(cur, eligible, del, pw, from, to);
    if (any)
        for (std::size_t i = from; i < to; ++i)
            cur[i] &= std::uint8_t(del[i] ^ 1);
    return any;
}

} // namespace

void Thinning::thin(Grid<std::uint8_t> &img)
{
    const int w = img.width, h = img.height;
    if (w < 3 || h < 3)
        return;
    // Zhang-Suen with two sub-iterations, followed by removal of staircase corners so that
    // every line pixel has exactly the neighbours a crossing-number test expects. The work is
    // done on a copy with a one-pixel empty border, so neighbours need no range tests; the
    // buffers are kept per thread, so a picture allocates (and faults in) nothing.
    const std::size_t pw = std::size_t(w) + 2;
    thread_local std::vector<std::uint8_t> pad, eligible, del;
    for (auto *buffer : {&pad, &eligible, &del})
        releaseIfOversized(*buffer, pw * std::size_t(h + 2));
    pad.assign(pw * std::size_t(h + 2), 0);
    eligible.assign(pad.size(), 0);
    del.resize(pad.size());
    int top = h, bottom = -1; // rows holding set pixels
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *src = &img.at(0, y);
        std::uint8_t *dst = &pad[std::size_t(y + 1) * pw + 1], *odd = &eligible[std::size_t(y + 1) * pw + 1];
        std::uint8_t any = 0;
        for (int x = 0; x < w; ++x) {
            dst[x] = src[x] != 0;
            odd[x] = src[x] & 1;
            any |= dst[x];
        }
        if (any) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bottom >= 0) {
        // Padded indices of the rows with set pixels; nothing outside them can change.
        const std::size_t from = std::size_t(top + 1) * pw + 1, to = std::size_t(bottom + 2) * pw - 1;
        bool changed = true;
        while (changed) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass)
                changed |= subIteration(pass, pad.data(), eligible.data(), del.data(), pw, from, to);
        }
    }
    const std::ptrdiff_t N = -std::ptrdiff_t(pw), S = std::ptrdiff_t(pw);
    // A pixel whose two 4-neighbours at a right angle are both set, with the corner between
    // them empty and nothing opposite, is a redundant staircase step. Pixels are removed one
    // after the other, in row order, each test seeing the earlier removals.
    for (std::size_t index = pw + 1; index + pw + 1 < pad.size(); ++index) {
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
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *kept = &pad[std::size_t(y + 1) * pw + 1];
        std::uint8_t *row = &img.at(0, y);
        for (int x = 0; x < w; ++x)
            row[x] = kept[x] ? row[x] : 0;
    }
}

} // namespace fpsdk
