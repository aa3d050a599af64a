#pragma once

// A rectangle given by its edges, right and bottom excluded, as the drawing
// primitives take it.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};
