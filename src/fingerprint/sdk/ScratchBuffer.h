#pragma once

#include <cstddef>
#include <vector>

namespace fpsdk {

// Buffers kept per thread between pictures save an allocation per picture, but one grown for an
// unusually large picture (up to 4000 x 4000) must not stay that large for the thread's whole
// life: call this before sizing the buffer for `needed` elements, and a buffer far larger than
// that is given back.
template <typename T>
void releaseIfOversized(std::vector<T> &buffer, std::size_t needed)
{
    constexpr std::size_t kKeepBytes = std::size_t(8) << 20;
    if (buffer.capacity() > 4 * needed && buffer.capacity() * sizeof(T) > kKeepBytes)
        std::vector<T>().swap(buffer);
}

} // namespace fpsdk
