#pragma once

#include <cstdint>

namespace fpsynth {

// Small generator with the same sequence on every platform and library (the standard
// distributions are not), so that a seed always gives the same finger.
class SynthRandom
{
public:
    explicit SynthRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    double uniform(double lo, double hi); // in [lo, hi)
    double normal();                      // mean 0, deviation 1

private:
    std::uint64_t m_state;
};

} // namespace fpsynth
