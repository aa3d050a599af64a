#include "database/FreedMemoryWipe.h"

#include <malloc.h>
#include <mutex>
#include <string.h>

namespace {
std::mutex g_mutex;
int g_holders = 0;
constexpr int kFillByte = 0x5a;
constexpr size_t kStackBytes = 64 * 1024;
} // namespace

FreedMemoryWipe::FreedMemoryWipe()
{
    std::lock_guard lock(g_mutex);
    if (g_holders++ == 0)
        ::mallopt(M_PERTURB, kFillByte);
}

FreedMemoryWipe::~FreedMemoryWipe()
{
    std::lock_guard lock(g_mutex);
    if (--g_holders == 0)
        ::mallopt(M_PERTURB, 0);
}

__attribute__((noinline)) void FreedMemoryWipe::wipeStackBelow()
{
    unsigned char area[kStackBytes];
    ::explicit_bzero(area, sizeof area);
    // The compiler must keep the area: explicit_bzero is not optimised away, and this keeps it used.
    asm volatile("" : : "r"(area) : "memory");
}
