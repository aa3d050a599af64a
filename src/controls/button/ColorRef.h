#pragma once

#include <QRgb>
#include <QtGlobal>

// A colour as the button stores it: red in the low byte, green in the second,
// blue in the third. Negative values below -1 refer to system colours (see
// SystemColors::translate); -1 means "no colour" where a pass may be skipped.
using ColorRef = qint32;

namespace ColorRefs {

constexpr ColorRef none = -1;

constexpr ColorRef rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

constexpr QRgb toQRgb(ColorRef c)
{
    return qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

constexpr ColorRef fromQRgb(QRgb c)
{
    return rgb(qRed(c), qGreen(c), qBlue(c));
}

} // namespace ColorRefs
