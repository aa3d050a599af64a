#include "fingerprint/sdk/CandidateIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fpsdk {

namespace {

constexpr double kPi = std::numbers::pi;
// Bins: distance 10 px from 16 to 156 px, angles 22.5 degrees (finer bins found the true finger
// more often on the real sets than 12-16 px and 30-45 degrees).
constexpr double kDistanceBin = 10.0;
constexpr double kNearest = 16.0, kFarthest = 156.0;
constexpr int kDistanceBins = 14;
constexpr int kAngleBins = 16;
constexpr int kShapes = kDistanceBins * kAngleBins * kAngleBins * kAngleBins;

struct Point {
    double x, y, angle;
};

std::vector<Point> pointsOf(const MinutiaeSet &set)
{
    // At 500 dpi, as the matcher compares them.
    const double sx = set.xResolution > 0 ? 197.0 / set.xResolution : 1.0, sy = set.yResolution > 0 ? 197.0 / set.yResolution : 1.0;
    std::vector<Point> out;
    out.reserve(set.minutiae.size());
    for (const Minutia &m : set.minutiae)
        out.push_back({m.x * sx, m.y * sy, m.angle});
    return out;
}

double turn(double a)
{
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

// A shape's four values in bin units (distance, the line's angle from each minutia's
// direction, and the directions' difference).
struct Shape {
    double v[4];
};

// Every minutia with its nearest neighbours, each pair once as the nearer one sees it.
template<typename Emit>
void shapesOf(const MinutiaeSet &set, Emit emit)
{
    const std::vector<Point> pts = pointsOf(set);
    std::vector<std::pair<double, size_t>> near;
    for (size_t i = 0; i < pts.size(); ++i) {
        near.clear();
        for (size_t j = 0; j < pts.size(); ++j) {
            const double d = std::hypot(pts[j].x - pts[i].x, pts[j].y - pts[i].y);
            if (j != i && d >= kNearest && d < kFarthest)
                near.emplace_back(d, j);
        }
        const size_t k = std::min(near.size(), size_t(CandidateIndex::kNeighbours));
        std::partial_sort(near.begin(), near.begin() + long(k), near.end());
        for (size_t n = 0; n < k; ++n) {
            const Point &a = pts[i], &b = pts[near[n].second];
            const double line = std::atan2(b.y - a.y, b.x - a.x);
            emit(Shape{{(near[n].first - kNearest) / kDistanceBin, turn(line - a.angle) / (2 * kPi) * kAngleBins,
                        turn(line + kPi - b.angle) / (2 * kPi) * kAngleBins, turn(b.angle - a.angle) / (2 * kPi) * kAngleBins}});
        }
    }
}

int binOf(const int (&at)[4])
{
    const int d = std::clamp(at[0], 0, kDistanceBins - 1);
    auto wrap = [](int a) { return (a % kAngleBins + kAngleBins) % kAngleBins; };
    return ((d * kAngleBins + wrap(at[1])) * kAngleBins + wrap(at[2])) * kAngleBins + wrap(at[3]);
}

} // namespace

void CandidateIndex::add(int id, const MinutiaeSet &row)
{
    if (m_lists.empty())
        m_lists.resize(kShapes);
    const auto rowNumber = std::uint32_t(m_rowIds.size());
    int count = 0;
    shapesOf(row, [&](const Shape &s) {
        const int at[4] = {int(s.v[0]), int(s.v[1]), int(s.v[2]), int(s.v[3])};
        auto &list = m_lists[size_t(binOf(at))];
        // One vote per shape and row: a row repeating a shape says no more.
        if (list.empty() || list.back() != rowNumber) {
            list.push_back(rowNumber);
            ++count;
        }
    });
    m_rowIds.push_back(id);
    m_rowShapes.push_back(std::uint16_t(std::min(count, 65535)));
}

std::vector<int> CandidateIndex::candidates(const MinutiaeSet &probe, int count) const
{
    std::vector<int> out;
    if (m_rowIds.empty() || count <= 0)
        return out;
    thread_local std::vector<float> votes;
    votes.assign(m_rowIds.size(), 0.0f);
    shapesOf(probe, [&](const Shape &s) {
        // The bin it falls in and, for each value, the neighbouring bin on its nearer side: 16
        // bins, weighted by how far inside each the value lies.
        int base[4], side[4];
        double w[4];
        for (int k = 0; k < 4; ++k) {
            base[k] = int(std::floor(s.v[k]));
            const double f = s.v[k] - base[k];
            side[k] = f < 0.5 ? -1 : 1;
            w[k] = f < 0.5 ? 0.5 + f : 1.5 - f; // share of the own bin, 0.5..1
        }
        for (int m = 0; m < 16; ++m) {
            int at[4];
            double weight = 1;
            for (int k = 0; k < 4; ++k) {
                const bool other = m >> k & 1;
                at[k] = base[k] + (other ? side[k] : 0);
                weight *= other ? 1 - w[k] : w[k];
            }
            if (at[0] < 0 || at[0] >= kDistanceBins)
                continue;
            for (const std::uint32_t r : m_lists[size_t(binOf(at))])
                votes[r] += float(weight);
        }
    });
    // Rows with many shapes collect chance votes in proportion: each row's votes over the
    // square root of its shapes.
    std::vector<std::pair<float, std::uint32_t>> ranked;
    ranked.reserve(m_rowIds.size());
    for (size_t r = 0; r < m_rowIds.size(); ++r)
        if (votes[r] > 0)
            ranked.emplace_back(-votes[r] / std::sqrt(float(std::max<int>(1, m_rowShapes[r]))), std::uint32_t(r));
    std::sort(ranked.begin(), ranked.end());
    for (const auto &[v, r] : ranked) {
        if (int(out.size()) >= count)
            break;
        if (std::find(out.begin(), out.end(), m_rowIds[r]) == out.end())
            out.push_back(m_rowIds[r]);
    }
    return out;
}

std::size_t CandidateIndex::bytes() const
{
    std::size_t total = m_lists.capacity() * sizeof(m_lists[0]) + m_rowIds.capacity() * sizeof(int)
        + m_rowShapes.capacity() * sizeof(std::uint16_t);
    for (const auto &l : m_lists)
        total += l.capacity() * sizeof(std::uint32_t);
    return total;
}

} // namespace fpsdk
