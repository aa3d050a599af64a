/*
 * Works out a button's outline from its style and type. A style of 1 to 3 gives a slanted polygon
 * and the type is ignored; other styles give a rectangle from which the type may remove corner
 * pixels.
 */
#include "controls/button/ButtonShape.h"

#include <QPolygon>

namespace ButtonShape {

int effectiveStyle(int buttonStyle)
{
    return buttonStyle >= 0 && buttonStyle <= 3 ? buttonStyle : 0;
}

int slantLeft(int buttonStyle)
{
    const int s = effectiveStyle(buttonStyle);
    return s == 2 || s == 3 ? 18 : 0;
}

int slantRight(int buttonStyle)
{
    const int s = effectiveStyle(buttonStyle);
    return s == 1 || s == 2 ? 18 : 0;
}

QRegion BuildRegion(int buttonType, int buttonStyle, int width, int height)
{
    const int w = width;
    const int h = height;
    if (effectiveStyle(buttonStyle) != 0) {
        const int sL = slantLeft(buttonStyle);
        const int sR = slantRight(buttonStyle);
        QPolygon poly;
        // At width 100, style 2 gives a top edge from 0 to 82 and a bottom edge from 18 to 100.
        poly << QPoint(0, 0) << QPoint(sL, h) << QPoint(w, h) << QPoint(w - sR, 0);
        return QRegion(poly, Qt::WindingFill);
    }
    QRegion region(0, 0, std::max(w, 0), std::max(h, 0));
    // Subtracting a pixel outside the region has no effect, so tiny sizes need no check.
    auto cut = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    switch (buttonType) {
    case 1:
        cut(0, 0);
        cut(0, h - 1);
        cut(w - 1, 0);
        cut(w - 1, h - 1);
        break;
    case 3:
    case 8:
        cut(0, 0), cut(1, 0), cut(0, 1);
        cut(0, h - 1), cut(1, h - 1), cut(0, h - 2);
        cut(w - 2, 0), cut(w - 1, 0), cut(w - 1, 1);
        cut(w - 2, h - 1), cut(w - 1, h - 1), cut(w - 1, h - 2);
        break;
    case 4:
        cut(0, h - 1);
        cut(w - 1, 0);
        break;
    default:
        break;
    }
    return region;
}

} // namespace ButtonShape
