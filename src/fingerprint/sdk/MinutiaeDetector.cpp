#include "fingerprint/sdk/MinutiaeDetector.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <numbers>

namespace fpsdk {

namespace {

constexpr double kPi = std::numbers::pi;
// Ring of the 8 neighbours in circular order.
constexpr int kRingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kRingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

using Mask = Grid<std::uint8_t>;

struct Point {
    int x;
    int y;
};

int pixel(const Mask &m, int x, int y) { return m.contains(x, y) ? m.at(x, y) : 0; }

// Crossing number of each arrangement of the ring (bit i = neighbour i set).
struct CrossingTable {
    std::array<std::uint8_t, 256> value{};
    CrossingTable()
    {
        for (int code = 0; code < 256; ++code) {
            int transitions = 0;
            for (int i = 0; i < 8; ++i)
                transitions += (code >> i & 1) != (code >> ((i + 1) % 8) & 1);
            value[size_t(code)] = std::uint8_t(transitions / 2);
        }
    }
};

int crossingNumber(const Mask &m, int x, int y)
{
    static const CrossingTable table;
    // Skeleton pixels are 0 or 1.
    unsigned code = 0;
    if (x >= 1 && y >= 1 && x + 1 < m.width && y + 1 < m.height) {
        const std::uint8_t *c = &m.at(x, y);
        const std::ptrdiff_t w = m.width;
        code = unsigned(c[-w] != 0) | unsigned(c[1 - w] != 0) << 1 | unsigned(c[1] != 0) << 2 | unsigned(c[1 + w] != 0) << 3
            | unsigned(c[w] != 0) << 4 | unsigned(c[w - 1] != 0) << 5 | unsigned(c[-1] != 0) << 6
            | unsigned(c[-1 - w] != 0) << 7;
    } else {
        for (int i = 0; i < 8; ++i)
            code |= unsigned(pixel(m, x + kRingX[i], y + kRingY[i]) != 0) << i;
    }
    return table.value[code];
}

double angleDiff(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return d > kPi ? 2 * kPi - d : d;
}

// Follows the line from `start` (whose predecessor is `from`) for at most `maxLength` pixels.
// Stops at an ending or at a junction; `hitJunction` tells which.
std::vector<Point> trace(const Mask &m, Point from, Point start, int maxLength, bool &hitJunction)
{
    std::vector<Point> path{start};
    hitJunction = false;
    Point prev = from, cur = start;
    while (int(path.size()) < maxLength) {
        if (crossingNumber(m, cur.x, cur.y) >= 3) {
            hitJunction = true;
            break;
        }
        Point next{-1, -1};
        int candidates = 0;
        for (int i = 0; i < 8; ++i) {
            const Point q{cur.x + kRingX[i], cur.y + kRingY[i]};
            if (!pixel(m, q.x, q.y) || (q.x == prev.x && q.y == prev.y))
                continue;
            // Skip pixels that touch the previous one: they are part of the step just taken.
            if (std::abs(q.x - prev.x) <= 1 && std::abs(q.y - prev.y) <= 1)
                continue;
            bool seen = false;
            for (size_t k = path.size() > 4 ? path.size() - 4 : 0; k < path.size(); ++k)
                seen |= path[k].x == q.x && path[k].y == q.y;
            if (seen)
                continue;
            if (candidates == 0 || (kRingX[i] == 0 || kRingY[i] == 0))
                next = q;
            ++candidates;
        }
        if (next.x < 0)
            break;
        prev = cur;
        cur = next;
        path.push_back(cur);
    }
    return path;
}

// Starting pixels of the branches around (x, y): one per run of set pixels on the ring.
std::vector<Point> branchStarts(const Mask &m, int x, int y)
{
    std::vector<Point> starts;
    for (int i = 0; i < 8; ++i) {
        const int prev = (i + 7) % 8;
        if (pixel(m, x + kRingX[i], y + kRingY[i]) && !pixel(m, x + kRingX[prev], y + kRingY[prev])) {
            // Take the first 4-neighbour of the run if there is one.
            int best = i;
            for (int j = i; pixel(m, x + kRingX[j % 8], y + kRingY[j % 8]) && j < i + 8; ++j)
                if (kRingX[j % 8] == 0 || kRingY[j % 8] == 0) {
                    best = j % 8;
                    break;
                }
            starts.push_back({x + kRingX[best], y + kRingY[best]});
        }
    }
    return starts;
}

double directionTo(Point from, Point to) { return std::atan2(double(to.y - from.y), double(to.x - from.x)); }

// Replaces a traced direction by the smoother field direction when they agree.
double refine(double traced, const OrientationField &field, int x, int y)
{
    const double a = field.angleAt(float(x), float(y));
    const double b = a + kPi;
    const double da = angleDiff(traced, a), db = angleDiff(traced, b);
    const double best = da < db ? a : b;
    if (std::min(da, db) > kPi / 4)
        return std::fmod(traced + 2 * kPi, 2 * kPi);
    return std::fmod(best + 2 * kPi, 2 * kPi);
}

void pruneSpurs(Mask &m)
{
    // Short branches ending in a junction are spurs; short isolated pieces are noise.
    constexpr int kSpur = 10;
    std::vector<Point> ends;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y) && crossingNumber(m, x, y) == 1)
                ends.push_back({x, y});
    for (const Point &e : ends) {
        if (!m.at(e.x, e.y))
            continue;
        bool junction = false;
        std::vector<Point> path = trace(m, {-9, -9}, e, kSpur + 1, junction);
        if (int(path.size()) <= kSpur) {
            const bool isolated = !junction && crossingNumber(m, path.back().x, path.back().y) <= 1;
            if (junction || isolated) {
                if (junction)
                    path.pop_back(); // keep the junction pixel itself
                for (const Point &p : path)
                    m.at(p.x, p.y) = 0;
            }
        }
    }
}

// Minutiae sorted into square cells, for looking up those near one of them.
class NeighbourCells
{
public:
    static constexpr int kCell = 32;

    NeighbourCells(const std::vector<Minutia> &found, int width, int height)
        : m_found(found), m_cols(width / kCell + 1), m_rows(height / kCell + 1), m_start(size_t(m_cols) * size_t(m_rows) + 1, 0)
    {
        for (const Minutia &m : found)
            ++m_start[cellOf(m) + 1];
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_index.resize(found.size());
        std::vector<size_t> next(m_start.begin(), m_start.end() - 1);
        for (size_t i = 0; i < found.size(); ++i)
            m_index[next[cellOf(found[i])]++] = i;
    }

    // Calls `visit(j)` for every minutia in the 3 x 3 cells around `m` (itself included):
    // every one closer than kCell pixels, and some farther.
    template <class Visit>
    void forEachNear(const Minutia &m, Visit visit) const
    {
        const int cx = m.x / kCell, cy = m.y / kCell;
        for (int y = std::max(0, cy - 1); y <= std::min(m_rows - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(m_cols - 1, cx + 1); ++x) {
                const size_t c = size_t(y) * size_t(m_cols) + size_t(x);
                for (size_t k = m_start[c]; k < m_start[c + 1]; ++k)
                    visit(m_index[k]);
            }
    }

private:
    size_t cellOf(const Minutia &m) const { return size_t(m.y / kCell) * size_t(m_cols) + size_t(m.x / kCell); }

    const std::vector<Minutia> &m_found;
    int m_cols;
    int m_rows;
    std::vector<size_t> m_start; // where each cell's minutiae begin in m_index
    std::vector<size_t> m_index;
};

} // namespace

std::vector<Minutia> MinutiaeDetector::detect(Mask &skeleton, const OrientationField &field, const Segmentation &area,
                                              const RidgeFrequency &frequency, const FloatGrid &contrast)
{
    pruneSpurs(skeleton);

    constexpr int kTrace = 12;
    constexpr float kBorder = 14.0f;
    std::vector<Minutia> found;
    for (int y = 1; y < skeleton.height - 1; ++y)
        for (int x = 1; x < skeleton.width - 1; ++x) {
            if (!skeleton.at(x, y))
                continue;
            const int cn = crossingNumber(skeleton, x, y);
            if (cn != 1 && cn != 3)
                continue;
            if (area.depth(x, y) < kBorder)
                continue;
            // Blotches and patches without ridges: the skeleton there is the filter's guess.
            if (contrast.at(x / OrientationField::kBlock, y / OrientationField::kBlock) < kMinContrast)
                continue;
            Minutia m;
            m.x = x;
            m.y = y;
            bool junction = false;
            if (cn == 1) {
                const std::vector<Point> starts = branchStarts(skeleton, x, y);
                if (starts.empty())
                    continue;
                const std::vector<Point> path = trace(skeleton, {x, y}, starts[0], kTrace, junction);
                if (path.size() < 5)
                    continue;
                m.type = MinutiaType::RidgeEnding;
                m.angle = directionTo(path.back(), {x, y});
            } else {
                const std::vector<Point> starts = branchStarts(skeleton, x, y);
                if (starts.size() != 3)
                    continue;
                double dirs[3];
                for (int b = 0; b < 3; ++b) {
                    const std::vector<Point> path = trace(skeleton, {x, y}, starts[size_t(b)], kTrace, junction);
                    dirs[b] = directionTo({x, y}, path.back());
                }
                // The stem is the branch farthest from the other two.
                int stem = 0;
                double bestGap = -1;
                for (int b = 0; b < 3; ++b) {
                    const double gap = angleDiff(dirs[b], dirs[(b + 1) % 3]) + angleDiff(dirs[b], dirs[(b + 2) % 3]);
                    if (gap > bestGap) {
                        bestGap = gap;
                        stem = b;
                    }
                }
                m.type = MinutiaType::Bifurcation;
                m.angle = dirs[stem];
            }
            m.angle = refine(m.angle, field, x, y);
            const float coherence = field.coherenceAt(x, y);
            const float depth = std::min(1.0f, area.depth(x, y) / 40.0f);
            m.period = std::clamp(int(std::lround(10 * frequency.periodAt(x, y))), 1, 255);
            m.quality = std::clamp(int(std::lround(100 * std::min(1.0f, coherence * 1.4f) * (0.5f + 0.5f * depth))), 1, 100);
            found.push_back(m);
        }

    // Pairs that are artefacts of breaks, bridges and noise are removed together. An ending
    // beside a fork is not one of them: spurs are pruned before detection, and such pairs are
    // common detail on real fingers (removing them cost more genuine matches than it saved).
    // A break, a bridge or a tangle spans about the same number of ridges on a fine print as
    // on a coarse one: distances below are in pixels of a print whose ridges are
    // kReferencePeriod pixels apart, and scale with the local ridge period.
    constexpr double kReferencePeriod = 11.0;
    // Only minutiae a few ridges apart are weighed against each other: they are looked up in
    // cells of kCell pixels, so that the work grows with the number of candidates, not with its
    // square (noise or a photo can give hundreds of thousands of them).
    const NeighbourCells cells(found, skeleton.width, skeleton.height);
    static_assert(16 * RidgeFrequency::kMaxPeriod / kReferencePeriod < NeighbourCells::kCell);
    std::vector<std::uint8_t> drop(found.size(), 0);
    for (size_t i = 0; i < found.size(); ++i)
        cells.forEachNear(found[i], [&](size_t j) {
            if (j <= i)
                return;
            const Minutia &a = found[i], &b = found[j];
            const double period = frequency.periodAt((a.x + b.x) / 2, (a.y + b.y) / 2);
            const double d = std::hypot(double(a.x - b.x), double(a.y - b.y)) * kReferencePeriod / period;
            if (d > 16)
                return;
            const double opposite = angleDiff(a.angle, b.angle);
            bool artefact = false;
            if (d < 6)
                artefact = true; // a tangle of lines
            else if (a.type == MinutiaType::RidgeEnding && b.type == MinutiaType::RidgeEnding && opposite > kPi * 2 / 3) {
                // A broken ridge: the two ends face each other along the ridge.
                const double link = directionTo({a.x, a.y}, {b.x, b.y});
                artefact = angleDiff(link, a.angle) < kPi / 3 || d < 10;
            } else if (a.type == MinutiaType::Bifurcation && b.type == MinutiaType::Bifurcation && d < 12
                     && opposite > kPi * 2 / 3)
                artefact = true; // a bridge between neighbouring ridges
            if (artefact)
                drop[i] = drop[j] = 1;
        });
    // Ridges cut off by the edge of the contact end side by side, all pointing the same way: a
    // row of such endings is an outline, not detail of the finger.
    constexpr int kRow = 2; // neighbours in the row besides the ending itself
    static_assert(30 < NeighbourCells::kCell);
    for (size_t i = 0; i < found.size(); ++i) {
        const Minutia &a = found[i];
        if (a.type != MinutiaType::RidgeEnding)
            continue;
        int row = 0;
        cells.forEachNear(a, [&](size_t j) {
            const Minutia &b = found[j];
            if (j == i || b.type != a.type || angleDiff(a.angle, b.angle) > kPi / 6)
                return;
            const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
            if (d > 0 && d < 30 && std::fabs(dx * std::cos(a.angle) + dy * std::sin(a.angle)) < 0.5 * d)
                ++row;
        });
        if (row >= kRow)
            drop[i] = 2;
    }
    std::vector<Minutia> kept;
    for (size_t i = 0; i < found.size(); ++i)
        if (!drop[i])
            kept.push_back(found[i]);
    std::stable_sort(kept.begin(), kept.end(), [](const Minutia &a, const Minutia &b) { return a.quality > b.quality; });
    if (int(kept.size()) > kMaxMinutiae)
        kept.resize(size_t(kMaxMinutiae));
    return kept;
}

} // namespace fpsdk
