/*
 * Samples the ridge orientation on rings that turn with each minutia, so positions and angles must
 * be final beforehand; only the flow samples are written.
 */
#include "fingerprint/sdk/MinutiaFlow.h"

#include "fingerprint/sdk/OrientationField.h"
#include "fingerprint/sdk/Segmentation.h"

#include <array>
#include <cmath>
#include <numbers>

namespace fpsdk::MinutiaFlow {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRings = 4;
constexpr std::array<double, kRings> kRadius = {20, 36, 52, 68}; // the cylinders reach 70 px
constexpr std::array<int, kRings> kPoints = {8, 12, 16, 20};
// setFlowSample does not check its index, so the rings must fill the packed samples exactly.
static_assert(kPoints[0] + kPoints[1] + kPoints[2] + kPoints[3] == kFlowSamples);
// Below this coherence the field's orientation is mostly the smoothing's guess.
constexpr float kMinCoherence = 0.2f;

} // namespace

void describe(const OrientationField &field, const Segmentation &area, std::vector<Minutia> &minutiae)
{
    for (Minutia &m : minutiae) {
        size_t k = 0;
        for (size_t ring = 0; ring < kRings; ++ring)
            for (int p = 0; p < kPoints[ring]; ++p, ++k) {
                const double a = m.angle + 2 * kPi * p / kPoints[ring];
                const double x = m.x + kRadius[ring] * std::cos(a), y = m.y + kRadius[ring] * std::sin(a);
                const int px = int(std::lround(x)), py = int(std::lround(y));
                if (!area.isForeground(px, py) || field.coherenceAt(px, py) < kMinCoherence) {
                    m.setFlowSample(int(k), kFlowUnknown);
                    continue;
                }
                double relative = std::fmod(double(field.angleAt(float(x), float(y))) - m.angle, kPi);
                // fmod keeps the sign of the difference; orientations repeat every half turn, so
                // adding pi changes nothing but the range.
                if (relative < 0)
                    relative += kPi;
                // Rounding can reach 15, the same orientation as 0: 3.1 rad gives 14.8, rounds to
                // 15 and wraps to 0. Unwrapped, it would be stored as unknown.
                m.setFlowSample(int(k), std::uint8_t(int(std::lround(relative / kPi * kFlowLevels)) % kFlowLevels));
            }
    }
}

} // namespace fpsdk::MinutiaFlow
