/*
 * Turns a set of minutiae into binary descriptors of their neighbourhoods. build scales the points
 * to 500 dpi, takes their convex hull as the finger's area, and lays a grid around each minutia,
 * turned to its direction, with one layer per range of direction difference. Neighbours spread
 * Gaussian weights over the cells, using a direction table made once, and cells above a threshold
 * become bits. Minutiae with too little finger or too few neighbours are skipped, so result and
 * input indices differ.
 */
#include "fingerprint/sdk/CylinderSet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fpsdk {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCellSize = 2 * CylinderSet::kRadius / CylinderSet::kCells;
constexpr double kSigmaS = 28.0 / 3.0;              // spatial spread of a neighbour
constexpr double kSigmaD = 2 * kPi / 9;      // directional spread
constexpr double kHullMargin = 50.0;         // the finger is taken to reach this far past its minutiae
constexpr double kThreshold = 0.01;          // a cell is set above this contribution
constexpr int kMinNeighbours = 2;
constexpr double kMinValidShare = 0.75;

// Brings an angle into [-pi, pi). fmod leaves it within one turn of zero, so one correction is
// enough: 3.5 pi becomes 1.5 pi, then -0.5 pi.
double normAngle(double a)
{
    a = std::fmod(a, 2 * kPi);
    if (a < -kPi)
        a += 2 * kPi;
    if (a >= kPi)
        a -= 2 * kPi;
    return a;
}

struct Tables {
    // Directional contribution per section, by angle difference quantised to 256 steps.
    std::array<std::array<float, CylinderSet::kSections>, 256> direction{};
    Tables()
    {
        const double width = 2 * kPi / CylinderSet::kSections;
        for (int q = 0; q < 256; ++q) {
            // The middle of step q, so quantising costs at most pi/256; step 128 stands for
            // +pi/256.
            const double d = -kPi + (q + 0.5) * 2 * kPi / 256;
            for (int k = 0; k < CylinderSet::kSections; ++k) {
                const double centre = -kPi + (k + 0.5) * width;
                const double diff = normAngle(centre - d);
                // Integral of the Gaussian over the section, centred on the difference.
                const double a = (diff - width / 2) / (kSigmaD * std::numbers::sqrt2);
                const double b = (diff + width / 2) / (kSigmaD * std::numbers::sqrt2);
                direction[size_t(q)][size_t(k)] = float(0.5 * (std::erf(b) - std::erf(a)));
            }
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

struct Hull {
    std::vector<CylinderSet::Point> corners; // counter-clockwise in image axes
    bool covers(double x, double y) const
    {
        // Fewer than three corners, as from points on one line, cover nothing, so such a set gets
        // no cylinders.
        if (corners.size() < 3)
            return false;
        bool inside = true;
        for (size_t i = 0; i < corners.size() && inside; ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % corners.size()];
            const double ex = b.x - a.x, ey = b.y - a.y;
            // Relies on the corner order convexHull gives. For an edge from (0,0) to (10,0), the
            // point (2,3) yields 30 and is on the inner side.
            inside = ex * (y - a.y) - ey * (x - a.x) >= 0;
        }
        if (inside)
            return true;
        // Outside: near enough to an edge still counts.
        for (size_t i = 0; i < corners.size(); ++i) {
            const auto &a = corners[i], &b = corners[(i + 1) % corners.size()];
            const double ex = b.x - a.x, ey = b.y - a.y;
            const double len2 = ex * ex + ey * ey;
            double t = len2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / len2 : 0;
            // Past an edge's end, the distance is taken to that end: for an edge from (0,0) to
            // (100,0), the point (130,40) has t 1.3, cut to 1, and is exactly 50 away, which still
            // counts.
            t = std::clamp(t, 0.0, 1.0);
            const double dx = x - (a.x + t * ex), dy = y - (a.y + t * ey);
            if (dx * dx + dy * dy <= kHullMargin * kHullMargin)
                return true;
        }
        return false;
    }
};

// Walks the sorted points forwards for one side of the hull and backwards for the other. It sorts
// its own copy, because build matches points to minutiae by index.
Hull convexHull(std::vector<CylinderSet::Point> pts)
{
    std::sort(pts.begin(), pts.end(), [](const auto &a, const auto &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Hull h;
    if (pts.size() < 3) {
        h.corners = pts;
        return h;
    }
    auto cross = [](const auto &o, const auto &a, const auto &b) {
        return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
    };
    std::vector<CylinderSet::Point> out(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Drops the last corner while it bends the wrong way or lies on a straight line,
        // duplicates included.
        while (k >= 2 && cross(out[k - 2], out[k - 1], pts[i]) <= 0)
            --k;
        out[k++] = pts[i];
    }
    // The bound t keeps the second walk from removing the last corner of the first side.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(out[k - 2], out[k - 1], pts[i - 1]) <= 0)
            --k;
        out[k++] = pts[i - 1];
    }
    out.resize(k - 1);
    h.corners = out;
    return h;
}

bool inDisc(int ci, int cj)
{
    const double u = (ci - (CylinderSet::kCells - 1) / 2.0) * kCellSize, v = (cj - (CylinderSet::kCells - 1) / 2.0) * kCellSize;
    return u * u + v * v <= CylinderSet::kRadius * CylinderSet::kRadius;
}

} // namespace

int CylinderSet::discCells()
{
    static const int cells = [] {
        int n = 0;
        for (int cj = 0; cj < kCells; ++cj)
            for (int ci = 0; ci < kCells; ++ci)
                n += inDisc(ci, cj);
        return n;
    }();
    return cells;
}

CylinderSet CylinderSet::build(const MinutiaeSet &set)
{
    CylinderSet cs;
    // At a resolution of 394 the scale is 0.5, so x 300 becomes 150; zero or less leaves positions
    // as they are.
    const double sx = set.xResolution > 0 ? 197.0 / set.xResolution : 1.0;
    const double sy = set.yResolution > 0 ? 197.0 / set.yResolution : 1.0;
    std::vector<Point> all;
    all.reserve(set.minutiae.size());
    for (const Minutia &m : set.minutiae)
        all.push_back({float(m.x * sx), float(m.y * sy), float(m.angle), float(std::cos(m.angle)), float(std::sin(m.angle))});
    cs.m_minutiae = int(all.size());
    const Hull hull = convexHull(all);
    const Tables &tab = tables();
    // A neighbour farther off lies more than three sigmas (28 px) from each cell in the disc and
    // could not contribute.
    const double reach = kRadius + 3 * kSigmaS;
    const double spatialNorm = 1.0 / (kSigmaS * std::sqrt(2 * kPi));
    const int totalCells = kCells * kCells;
    cs.m_flow.reserve(all.size() * kFlowStride);
    cs.m_flowKnown.reserve(all.size());

    for (size_t i = 0; i < all.size(); ++i) {
        const Point &m = all[i];
        const double c = std::cos(m.angle), s = std::sin(m.angle);
        Cylinder cyl;
        // Validity: inside the cylinder's disc and on the finger.
        int insideDisc = 0;
        for (int cj = 0; cj < kCells; ++cj)
            for (int ci = 0; ci < kCells; ++ci) {
                if (!inDisc(ci, cj))
                    continue;
                const double u = (ci - (kCells - 1) / 2.0) * kCellSize, v = (cj - (kCells - 1) / 2.0) * kCellSize;
                ++insideDisc;
                // Turns the cell's offset from the minutia's frame into image axes, so the grid
                // follows the finger when it turns.
                const double px = m.x + u * c - v * s, py = m.y + u * s + v * c;
                if (hull.covers(px, py)) {
                    const int cell = cj * kCells + ci;
                    cyl.valid[size_t(cell / 64)] |= std::uint64_t(1) << (cell % 64);
                    ++cyl.validCount;
                }
            }
        if (cyl.validCount < kMinValidShare * insideDisc)
            continue;
        float values[kSections][kCells * kCells] = {};
        int neighbours = 0;
        for (size_t j = 0; j < all.size(); ++j) {
            if (j == i)
                continue;
            const double dx = all[j].x - m.x, dy = all[j].y - m.y;
            if (dx * dx + dy * dy > reach * reach)
                continue;
            ++neighbours;
            // The neighbour in the minutia's own frame.
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            const double dTheta = normAngle(all[j].angle - m.angle);
            // The same steps as in Tables: equal directions give 128. The clamp guards against
            // rounding up to 256.
            const int q = std::clamp(int((dTheta + kPi) / (2 * kPi) * 256), 0, 255);
            const auto &dir = tab.direction[size_t(q)];
            const double fu = u / kCellSize + (kCells - 1) / 2.0, fv = v / kCellSize + (kCells - 1) / 2.0;
            const int span = int(std::ceil(3 * kSigmaS / kCellSize));
            for (int cj = std::max(0, int(fv) - span); cj <= std::min(kCells - 1, int(fv) + span + 1); ++cj)
                for (int ci = std::max(0, int(fu) - span); ci <= std::min(kCells - 1, int(fu) + span + 1); ++ci) {
                    const int cell = cj * kCells + ci;
                    if (!(cyl.valid[size_t(cell / 64)] >> (cell % 64) & 1))
                        continue;
                    const double cu = (ci - (kCells - 1) / 2.0) * kCellSize, cv = (cj - (kCells - 1) / 2.0) * kCellSize;
                    const double d2 = (cu - u) * (cu - u) + (cv - v) * (cv - v);
                    if (d2 > 9 * kSigmaS * kSigmaS)
                        continue;
                    // At distance zero g is about 0.043, so against kThreshold a lone neighbour
                    // needs a direction share above about 0.23; further neighbours add to the same
                    // cell.
                    const float g = float(spatialNorm * std::exp(-d2 / (2 * kSigmaS * kSigmaS)));
                    for (int k = 0; k < kSections; ++k)
                        values[k][cell] += g * dir[size_t(k)];
                }
        }
        if (neighbours < kMinNeighbours)
            continue;
        int set_ = 0;
        for (int k = 0; k < kSections; ++k)
            for (int cell = 0; cell < totalCells; ++cell)
                if (values[k][cell] > kThreshold) {
                    cyl.bits[size_t(k * kWords + cell / 64)] |= std::uint64_t(1) << (cell % 64);
                    ++set_;
                }
        cyl.setCount = std::uint16_t(set_);
        for (int w = 0; w < kWords; ++w) {
            // Counts each cell's set sections in binary across three words, 64 cells at once: a
            // cell set in five sections ends with ones 1, twos 0, fours 1. fours must be updated
            // before twos, whose old value it needs.
            std::uint64_t ones = 0, twos = 0, fours = 0;
            for (int k = 0; k < kSections; ++k) {
                const std::uint64_t x = cyl.bits[size_t(k * kWords + w)];
                const std::uint64_t carry = ones & x;
                ones ^= x;
                fours |= twos & carry; // at most six sections: no carry past fours
                twos ^= carry;
            }
            cyl.onesTwos[size_t(w)] = ones;
            cyl.onesTwos[size_t(kWords + w)] = twos;
            cyl.validFours[size_t(w)] = cyl.valid[size_t(w)];
            cyl.validFours[size_t(kWords + w)] = fours;
            cyl.foursValid[size_t(w)] = fours;
            cyl.foursValid[size_t(kWords + w)] = cyl.valid[size_t(w)];
        }
        // These lists grow together, and only after both checks, so one index means the same
        // minutia in each; m_flow has kFlowStride entries per index.
        cs.m_cylinders.push_back(cyl);
        cs.m_points.push_back(m);
        cs.m_types.push_back(std::uint8_t(set.minutiae[i].type));
        // A period belongs to neither axis, so it takes the geometric mean of the scales: 1 and
        // 0.25 give 0.5.
        cs.m_periods.push_back(float(0.1 * set.minutiae[i].period * std::sqrt(sx * sy)));
        std::uint64_t known = 0;
        for (int k = 0; k < kFlowStride; ++k) {
            // Entries past kFlowSamples are filled as unknown and leave their bits in known clear.
            // One 64-bit word holds these bits, so kFlowStride must not exceed 64.
            const std::uint8_t v = k < kFlowSamples ? set.minutiae[i].flowSample(k) : kFlowUnknown;
            cs.m_flow.push_back(v);
            known |= std::uint64_t(v != kFlowUnknown) << k;
        }
        cs.m_flowKnown.push_back(known);
    }
    // A record without flow samples (another extractor's, or an older one of ours) is matched
    // without them.
    if (std::all_of(cs.m_flowKnown.begin(), cs.m_flowKnown.end(), [](std::uint64_t known) { return known == 0; })) {
        cs.m_flow.clear();
        cs.m_flowKnown.clear();
    }
    // Rounded up to a multiple of 16 (17 becomes 32), so the columns can be read in whole blocks.
    // Padding has a validCount of 0, which no kept cylinder has.
    const size_t padded = (cs.m_points.size() + 15) / 16 * 16;
    Columns &col = cs.m_columns;
    for (auto *v : {&col.x, &col.y, &col.cosA, &col.sinA})
        v->assign(padded, 0.0f);
    col.validCount.assign(padded, 0);
    for (size_t j = 0; j < cs.m_points.size(); ++j) {
        col.x[j] = cs.m_points[j].x;
        col.y[j] = cs.m_points[j].y;
        col.cosA[j] = cs.m_points[j].cosA;
        col.sinA[j] = cs.m_points[j].sinA;
        col.validCount[j] = cs.m_cylinders[j].validCount;
    }
    // Zero can stand for none yet because each kept cylinder has a count above zero.
    for (const Cylinder &c : cs.m_cylinders)
        cs.m_minValidCount = cs.m_minValidCount == 0 ? c.validCount : std::min(cs.m_minValidCount, c.validCount);
    return cs;
}

} // namespace fpsdk
