#pragma once

#include "fingerprint/sdk/Minutia.h"

#include <vector>

namespace fpsdk {

class OrientationField;
class Segmentation;

// The ridge flow around each minutia, in the minutia's own frame: the ridge orientation at
// points on four rings around it (radii 20 to 68 px), relative to the minutia's direction. Two
// impressions of one finger show the same flow around a minutia, while a chance pair of
// minutiae with alike neighbours seldom does; the matcher weighs each pair's similarity by it.
namespace MinutiaFlow {

// Fills each minutia's samples from the smoothed orientation field. Points off the finger area,
// or where the orientation is incoherent (creases, blotches, noise), are unknown.
void describe(const OrientationField &field, const Segmentation &area, std::vector<Minutia> &minutiae);

} // namespace MinutiaFlow

} // namespace fpsdk
