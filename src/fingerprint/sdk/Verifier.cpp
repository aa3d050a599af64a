/*
 * Scores the cylinders of the two templates and compares the result with the threshold, where a
 * score of exactly 0.34 already matches.
 */
#include "fingerprint/sdk/Verifier.h"

#include "fingerprint/sdk/MinutiaeMatcher.h"

namespace fpsdk {

Verifier::Result Verifier::compare(const Template &registered, const Template &verification) const
{
    Result r;
    if (registered.isEmpty() || verification.isEmpty())
        return r;
    r.score = MinutiaeMatcher::score(registered.cylinders(), verification.cylinders());
    r.match = r.score >= threshold();
    return r;
}

} // namespace fpsdk
