#pragma once

#include <QString>
#include <cstdint>

// The synthetic finger that the demo company registers for an employee, and
// that the simulated reader places for that employee: the same number gives the
// same finger everywhere.
namespace DemoFinger {

// finger: 1 or 2, the two fingers the demo company registers per employee.
std::uint64_t seedForEmployee(const QString &empNum, int finger = 1);
// A finger that belongs to nobody of the demo company.
std::uint64_t impostorSeed(std::uint64_t nonce);

inline constexpr int kRegisteredFingers[] = {1, 2};
// The impression used for registration; placements on the simulated reader use others.
inline constexpr int kRegisteredImpression = 0;

} // namespace DemoFinger
