/*
 * Turns one 64-bit state into raw, uniform and normal numbers; each draw advances that state, so
 * the order of calls decides what a seed yields.
 */
#include "fp-synth/SynthRandom.h"

#include <cmath>
#include <numbers>

namespace fpsynth {

std::uint64_t SynthRandom::next()
{
    // splitmix64
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double SynthRandom::uniform(double lo, double hi)
{
    return lo + (hi - lo) * double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double SynthRandom::normal()
{
    // The lower bound above zero keeps log(u1) finite.
    const double u1 = uniform(1e-12, 1.0), u2 = uniform(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

} // namespace fpsynth
