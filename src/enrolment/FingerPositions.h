#pragma once

#include <QString>

namespace enrolment {

// ISO/IEC 19794-2 finger positions: 1-5 the right hand from thumb to little finger, 6-10 the left.
inline bool isFingerPosition(int finger)
{
    return finger >= 1 && finger <= 10;
}

// "right index finger" for 2; "finger 0" for a position outside 1-10 (rows from before positions were kept).
inline QString fingerName(int finger)
{
    static const char *const names[] = {"thumb", "index finger", "middle finger", "ring finger", "little finger"};
    if (!isFingerPosition(finger))
        return QStringLiteral("finger %1").arg(finger);
    return QStringLiteral("%1 %2").arg(finger <= 5 ? QStringLiteral("right") : QStringLiteral("left"),
                                       QLatin1String(names[(finger - 1) % 5]));
}

} // namespace enrolment
