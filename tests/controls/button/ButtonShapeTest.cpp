/*
 * Checks button outlines by asking whether chosen pixels belong to the region that BuildRegion
 * returns. Styles 1 to 3 slant one or both sides; style 0 is a rectangle whose corners are cut
 * according to the type.
 */
#include "controls/button/ButtonShape.h"

#include <gtest/gtest.h>

TEST(BuildRegion, OutlinesAndCutCorners)
{
    struct Probe {
        // Pixel coordinates counted from 0, so in a button 100 wide x = 99 is the last column and
        // x = 100 is already outside.
        int x, y;
        bool inside;
    };
    struct Case {
        const char *name;
        int type, style, w, h;
        std::vector<Probe> probes;
    } cases[] = {
        {"parallelogram", 2, 2, 100, 30,
         {{50, 15, true}, {0, 0, true}, {80, 2, true}, {99, 29, true},
          {0, 29, false}, {99, 0, false}, {85, 2, false}, {100, 15, false}}},
        {"slant right", 2, 1, 100, 30, {{0, 29, true}, {0, 0, true}, {99, 29, true}, {99, 0, false}}},
        {"slant left", 2, 3, 100, 30, {{0, 29, false}, {0, 0, true}, {99, 0, true}, {99, 29, true}}},
        {"slanted ignores the type", 1, 1, 100, 30, {{0, 0, true}, {0, 29, true}}},
        {"standard keeps all", 2, 0, 75, 23, {{0, 0, true}, {74, 0, true}, {0, 22, true}, {74, 22, true}}},
        {"framed cuts four", 1, 0, 75, 23,
         {{0, 0, false}, {74, 0, false}, {0, 22, false}, {74, 22, false}, {1, 0, true}, {0, 1, true}}},
        {"gradient cuts three per corner", 3, 0, 40, 20,
         {{0, 0, false}, {1, 0, false}, {0, 1, false}, {2, 0, true}, {1, 1, true},
          {0, 19, false}, {1, 19, false}, {0, 18, false}, {38, 0, false}, {39, 0, false},
          {39, 1, false}, {38, 19, false}, {39, 19, false}, {39, 18, false}, {37, 19, true}}},
        {"rounded cuts three per corner", 8, 0, 40, 20, {{1, 0, false}, {39, 18, false}, {2, 19, true}}},
        {"shaded cuts two", 4, 0, 40, 20,
         {{0, 19, false}, {39, 0, false}, {0, 0, true}, {39, 19, true}}},
        {"unknown style is a rectangle", 2, 9, 40, 20, {{0, 19, true}, {39, 0, true}}},
    };
    for (const Case &c : cases) {
        const QRegion r = ButtonShape::BuildRegion(c.type, c.style, c.w, c.h);
        // The message names the case and the pixel, since all the probes share this one line.
        for (const Probe &p : c.probes)
            EXPECT_EQ(r.contains(QPoint(p.x, p.y)), p.inside) << c.name << " at " << p.x << "," << p.y;
    }
}
