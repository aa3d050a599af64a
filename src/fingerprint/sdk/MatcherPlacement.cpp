/*
 * Tests one hypothesis, that minutia ib of print B is the same as minutia ia of print A, by laying
 * B over A on that pair and measuring how well the rest agrees. The moved minutiae are paired one
 * to one, and the pairs give the match count, spacing ratio and flow agreement. A full run then
 * compares ridge spacing over the overlap and accumulates both prints' flow samples into two grids
 * of equal layout, compared cell by cell. Work buffers are kept per thread and refilled on each
 * call.
 */
#include "fingerprint/sdk/MatcherStages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace fpsdk::matching {

namespace {

// The alignment check's tolerances (MatcherAlignment.cpp): what falls into place there falls
// into place here.
constexpr float kDistance = 9.0f;
constexpr float kStretch = 0.05f;
// A matched pair's directions may differ by up to 20 degrees.
const float kMinCos = float(std::cos(kPi / 9));
constexpr float kMargin = 10.0f;

// Reorders `v`. With an even count, the lower middle value is the largest of those nth_element
// left before `h`: for {4, 1, 3, 2} the upper is 3, the lower 2 and the result 2.5. Empty input
// gives 0, so callers keep the count alongside.
double median(std::vector<double> &v)
{
    if (v.empty())
        return 0;
    const size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(h), v.end());
    if (v.size() % 2)
        return v[h];
    const double upper = v[h];
    return 0.5 * (*std::max_element(v.begin(), v.begin() + long(h)) + upper);
}

constexpr int kRings = 4;
constexpr std::array<float, kRings> kRingRadius = {20, 36, 52, 68}; // MinutiaFlow's rings
// Together 56 samples per minutia, stored ring after ring.
constexpr std::array<int, kRings> kRingPoints = {8, 12, 16, 20};
constexpr float kCell = 16.0f;

// A print's ridge orientation over a grid of cells, from its minutiae's flow samples: the sum of
// the doubled angles' unit vectors per cell.
struct FlowMap {
    float originX = 0, originY = 0;
    int width = 0, height = 0;
    // Row by row, cell (cx, cy) at cy * width + cx. Doubling makes an orientation and its half
    // turn the same vector, so 10 and 170 degrees average to 0 rather than 90.
    std::vector<float> c, s;
    std::vector<std::uint16_t> n;
    void reset(float x0, float y0, float x1, float y1)
    {
        originX = x0, originY = y0;
        // At most 64 cells, or 1024 units, per side; `add` drops samples beyond that.
        width = std::clamp(int((x1 - x0) / kCell) + 1, 1, 64);
        height = std::clamp(int((y1 - y0) / kCell) + 1, 1, 64);
        c.assign(size_t(width * height), 0.0f);
        s.assign(c.size(), 0.0f);
        n.assign(c.size(), 0);
    }
    void add(float x, float y, float doubled)
    {
        // floor rather than a plain cast, which would round -0.5 up to 0 and pull samples from
        // outside into the first cell.
        const int cx = int(std::floor((x - originX) / kCell)), cy = int(std::floor((y - originY) / kCell));
        if (cx < 0 || cy < 0 || cx >= width || cy >= height)
            return;
        const size_t at = size_t(cy * width + cx);
        c[at] += std::cos(doubled);
        s[at] += std::sin(doubled);
        ++n[at];
    }
};

// Adds every known flow sample of `set`, its minutiae turned by (cosR, sinR) about `from` and
// moved onto `to`.
void addSamples(FlowMap &map, const CylinderSet &set, float fromX, float fromY, float toX, float toY, float cosR, float sinR)
{
    const float turn = std::atan2(sinR, cosR);
    const auto &pts = set.points();
    for (size_t i = 0; i < pts.size(); ++i) {
        const std::uint8_t *flow = set.flow(int(i));
        const float mx = pts[i].x - fromX, my = pts[i].y - fromY;
        const float x = toX + mx * cosR - my * sinR, y = toY + mx * sinR + my * cosR;
        // Sample positions and levels are both relative to the minutia's direction, so adding the
        // turn here rotates both.
        const float angle = pts[i].angle + turn;
        int k = 0;
        for (int ring = 0; ring < kRings; ++ring)
            for (int q = 0; q < kRingPoints[size_t(ring)]; ++q, ++k) {
                // `k` advances in the loop header, so skipping an unknown level keeps later
                // samples aligned with their positions.
                const std::uint8_t level = flow[k];
                if (level >= kFlowLevels)
                    continue;
                const float a = angle + float(2 * kPi) * float(q) / float(kRingPoints[size_t(ring)]);
                map.add(x + kRingRadius[size_t(ring)] * std::cos(a), y + kRingRadius[size_t(ring)] * std::sin(a),
                        2.0f * (angle + float(kPi) * float(level) / float(kFlowLevels)));
            }
    }
}

} // namespace

Placement placementAt(const CylinderSet &A, const CylinderSet &B, int ia, int ib, bool full)
{
    const auto &pa = A.points(), &pb = B.points();
    const auto &a0 = pa[size_t(ia)], &b0 = pb[size_t(ib)];
    // Cosine and sine of A's direction minus B's: the turn that brings b0 onto a0 in both place
    // and direction.
    const float c = a0.cosA * b0.cosA + a0.sinA * b0.sinA;
    const float s = a0.sinA * b0.cosA - a0.cosA * b0.sinA;
    struct Moved {
        float x, y, cosA, sinA;
    };
    thread_local std::vector<Moved> tb;
    tb.resize(pb.size());
    for (size_t j = 0; j < pb.size(); ++j) {
        const float dx = pb[j].x - b0.x, dy = pb[j].y - b0.y;
        tb[j] = {a0.x + dx * c - dy * s, a0.y + dx * s + dy * c, pb[j].cosA * c - pb[j].sinA * s, pb[j].cosA * s + pb[j].sinA * c};
    }
    // The one-to-one matches, closest first, as the alignment check makes them.
    thread_local std::vector<std::pair<float, std::uint32_t>> close;
    close.clear();
    for (size_t i = 0; i < pa.size(); ++i) {
        const float reach = std::hypot(pa[i].x - a0.x, pa[i].y - a0.y);
        // The allowance grows with distance from the anchor, where a small error in the turn
        // shifts points further: 100 units away it is 9 + 5 = 14.
        const float tolerance = kDistance + kStretch * reach;
        for (size_t j = 0; j < tb.size(); ++j) {
            const float dx = pa[i].x - tb[j].x, dy = pa[i].y - tb[j].y;
            const float d2 = dx * dx + dy * dy;
            // Both indices share 32 bits, so each must stay below 65536. Equal distances sort by
            // them, which keeps the pairing repeatable.
            if (d2 <= tolerance * tolerance && pa[i].cosA * tb[j].cosA + pa[i].sinA * tb[j].sinA >= kMinCos)
                close.emplace_back(d2, std::uint32_t(i << 16 | j));
        }
    }
    std::sort(close.begin(), close.end());
    thread_local std::vector<std::uint8_t> ua, ub;
    ua.assign(pa.size(), 0);
    ub.assign(pb.size(), 0);
    Placement p;
    thread_local std::vector<double> ratios;
    ratios.clear();
    double flowSum = 0;
    for (const auto &[d2, ij] : close) {
        const int i = int(ij >> 16), j = int(ij & 0xffff);
        // Closer pairs came first, so a minutia already taken keeps its nearer partner.
        if (ua[size_t(i)] || ub[size_t(j)])
            continue;
        ua[size_t(i)] = ub[size_t(j)] = 1;
        ++p.matched;
        const float qa = A.periods()[size_t(i)], qb = B.periods()[size_t(j)];
        // The logarithm makes the ratio symmetric: swapping the prints only flips the sign, and
        // equal periods give 0.
        if (qa > 0 && qb > 0)
            ratios.push_back(std::log(double(qa) / double(qb)));
        if (full && A.hasFlow() && B.hasFlow()) {
            int known = 0;
            const double mean = flowAgreement(A, i, B, j, known);
            if (known >= 8) {
                flowSum += mean;
                ++p.flowPairs;
            }
        }
    }
    p.spacingPairs = int(ratios.size());
    p.spacing = median(ratios);
    // 1.0 also stands for nothing compared; `flowPairs` tells the two apart.
    p.flow = p.flowPairs ? flowSum / p.flowPairs : 1.0;
    if (!full)
        return p;

    // The ridge spacing of each side over the area both show: the periods of the minutiae there.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // The box around B's moved minutiae, which selects A's; below, A's box selects B's.
    for (const auto &q : tb)
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    thread_local std::vector<double> side;
    side.clear();
    for (size_t i = 0; i < pa.size(); ++i)
        if (pa[i].x >= minX - kMargin && pa[i].x <= maxX + kMargin && pa[i].y >= minY - kMargin && pa[i].y <= maxY + kMargin
            && A.periods()[i] > 0)
            side.push_back(A.periods()[i]);
    p.overlapA = int(side.size());
    const double periodA = median(side);
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    for (const auto &q : pa)
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    side.clear();
    for (size_t j = 0; j < tb.size(); ++j)
        if (tb[j].x >= minX - kMargin && tb[j].x <= maxX + kMargin && tb[j].y >= minY - kMargin && tb[j].y <= maxY + kMargin
            && B.periods()[j] > 0)
            side.push_back(B.periods()[j]);
    p.overlapB = int(side.size());
    const double periodB = median(side);
    // A median of 0 means no usable period on that side, and the guard keeps it out of the
    // division and logarithm.
    p.overlapSpacing = periodA > 0 && periodB > 0 ? std::log(periodA / periodB) : 0.0;

    // The ridge flow over the whole area both show, not only around the matched minutiae.
    if (A.hasFlow() && B.hasFlow()) {
        thread_local FlowMap mapA, mapB;
        const float reach = kRingRadius.back();
        // The bounds now hold A's box, widened by the outermost ring. Both maps must get the same
        // ones, since cells are compared by index.
        mapA.reset(minX - reach, minY - reach, maxX + reach, maxY + reach);
        mapB.reset(minX - reach, minY - reach, maxX + reach, maxY + reach);
        addSamples(mapA, A, 0, 0, 0, 0, 1, 0);
        // The same move as `tb`, so B's samples land in A's coordinates.
        addSamples(mapB, B, b0.x, b0.y, a0.x, a0.y, c, s);
        double sum = 0;
        for (size_t k = 0; k < mapA.n.size(); ++k) {
            // The sum's length shows how far a cell's samples agree: four need at least 2. With
            // two or more samples required, both lengths are at least 1 when divided by.
            const float la = std::hypot(mapA.c[k], mapA.s[k]), lb = std::hypot(mapB.c[k], mapB.s[k]);
            // A cell counts where both know a clear orientation.
            if (mapA.n[k] < 2 || mapB.n[k] < 2 || la < 0.5f * mapA.n[k] || lb < 0.5f * mapB.n[k])
                continue;
            // Cosine of twice the angle between the orientations: 1 when parallel, 0 at 45
            // degrees, -1 at right angles.
            sum += (mapA.c[k] * mapB.c[k] + mapA.s[k] * mapB.s[k]) / (la * lb);
            ++p.fieldCells;
        }
        p.field = p.fieldCells ? sum / p.fieldCells : 1.0;
    }
    return p;
}

} // namespace fpsdk::matching
