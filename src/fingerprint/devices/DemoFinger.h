#pragma once

#include <QString>
#include <cstdint>

// The synthetic finger that the demo company registers for an employee, and
// that the simulated reader places for that employee: the same number gives the
// same finger everywhere.
namespace DemoFinger {

std::uint64_t seedForEmployee(const QString &empNum);
// A finger that belongs to nobody of the demo company.
std::uint64_t impostorSeed(std::uint64_t nonce);

// Impressions used for registration; placements on the simulated reader use others.
inline constexpr int kRegisteredImpressions[] = {0, 1};

} // namespace DemoFinger
