#pragma once

#include "fingerprint/sdk/Template.h"

namespace fpsdk {

// Decides whether two templates come from the same finger, at one fixed operating point.
class Verifier
{
public:
    struct Result {
        bool match = false;
        double score = 0.0; // 0..1, for benchmarks; the decision is score >= threshold()
    };

    // An empty template on either side gives no match with score 0. Never fails.
    Result compare(const Template &registered, const Template &verification) const;

    // The fixed operating point, chosen on the real sample sets for a false match rate at or
    // below 1 in 10,000 (see docs/fingerprint.md).
    static constexpr double threshold() { return 0.34; }
};

} // namespace fpsdk
