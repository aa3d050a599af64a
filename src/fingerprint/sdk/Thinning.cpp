#include "Thinning.h"

#include <algorithm>
#include <vector>

namespace fpsdk {

void Thinning::thin(Grid<std::uint8_t> &img)
{
    const int w = img.width, h = img.height;
    if (w < 3 || h < 3)
        return;
    // Zhang-Suen with two sub-iterations, followed by removal of staircase corners so that
    // every line pixel has exactly the neighbours a crossing-number test expects.
    std::vector<size_t> remove;
    bool changed = true;
    auto px = [&](int x, int y) -> int { return (x >= 0 && y >= 0 && x < w && y < h) ? img.at(x, y) : 0; };
    // Only set pixels can change: keep a list of them instead of scanning the whole picture.
    std::vector<size_t> live;
    for (size_t i = 0; i < img.data.size(); ++i)
        if (img.data[i])
            live.push_back(i);
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            remove.clear();
            for (const size_t index : live) {
                    const int x = int(index % size_t(w)), y = int(index / size_t(w));
                    if (!img.data[index])
                        continue;
                    const int p2 = px(x, y - 1), p3 = px(x + 1, y - 1), p4 = px(x + 1, y), p5 = px(x + 1, y + 1);
                    const int p6 = px(x, y + 1), p7 = px(x - 1, y + 1), p8 = px(x - 1, y), p9 = px(x - 1, y - 1);
                    const int b = p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9;
                    if (b < 2 || b > 6)
                        continue;
                    const int a = (!p2 && p3) + (!p3 && p4) + (!p4 && p5) + (!p5 && p6) + (!p6 && p7) + (!p7 && p8)
                        + (!p8 && p9) + (!p9 && p2);
                    if (a != 1)
                        continue;
                    if (pass == 0 ? (p2 * p4 * p6 == 0 && p4 * p6 * p8 == 0) : (p2 * p4 * p8 == 0 && p2 * p6 * p8 == 0))
                        remove.push_back(index);
            }
            for (size_t i : remove)
                img.data[i] = 0;
            changed |= !remove.empty();
        }
        live.erase(std::remove_if(live.begin(), live.end(), [&](size_t i) { return !img.data[i]; }), live.end());
    }
    // A pixel whose two 4-neighbours at a right angle are both set, with the corner between
    // them empty and nothing opposite, is a redundant staircase step.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!img.at(x, y))
                continue;
            const int n = px(x, y - 1), e = px(x + 1, y), s = px(x, y + 1), wv = px(x - 1, y);
            const int ne = px(x + 1, y - 1), se = px(x + 1, y + 1), sw = px(x - 1, y + 1), nw = px(x - 1, y - 1);
            const bool step = (n && e && !s && !wv && !sw) || (e && s && !n && !wv && !nw) || (s && wv && !n && !e && !ne)
                || (wv && n && !s && !e && !se);
            if (step)
                img.at(x, y) = 0;
        }
}

} // namespace fpsdk
