#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fpsdk {

// A row-major grid of values; the SDK's image and field type.
template <class T>
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<T> data;

    Grid() = default;
    Grid(int w, int h, T fill = T()) : width(w), height(h), data(std::size_t(w) * std::size_t(h), fill) {}
    bool isEmpty() const { return width <= 0 || height <= 0; }
    T &at(int x, int y) { return data[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    const T &at(int x, int y) const { return data[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// 8-bit grey picture, 0 black, 255 white; ridges are dark.
using GreyImage = Grid<std::uint8_t>;
using FloatGrid = Grid<float>;

} // namespace fpsdk
