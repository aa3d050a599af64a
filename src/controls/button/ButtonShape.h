#pragma once

#include <QRegion>

// Outline geometry shared by the painting, the window shape and the caption
// layout, so that the three never disagree.
namespace ButtonShape {

// ButtonStyle values outside 0..3 are stored as given but drawn as 0.
int effectiveStyle(int buttonStyle);
// Slant of the left (sL) and right (sR) side in pixels: 0/18 by style.
int slantLeft(int buttonStyle);
int slantRight(int buttonStyle);

// The window shape for a width x height button: the slanted polygon for styles
// 1..3, else the rectangle minus the corner pixels that the type cuts away.
QRegion BuildRegion(int buttonType, int buttonStyle, int width, int height);

} // namespace ButtonShape
