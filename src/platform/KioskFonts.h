#pragma once

#include <QFont>
#include <QString>

// The screen's fonts. The designed families (Tahoma, Verdana, MS Sans Serif)
// are not free; the closest fonts Debian ships take their place:
//   Tahoma        -> Wine's metric-compatible Tahoma (fonts-wine), else DejaVu Sans Condensed
//   MS Sans Serif -> Liberation Sans (Arial's metrics, which MS Sans Serif's
//                    scalable successor shares; Wine's is bitmap-only)
//   Verdana       -> DejaVu Sans (the Vera design Verdana-like metrics come from)
// Sizes are points at 96 dots per inch, turned into pixels so that the
// fixed-size screen looks the same whatever the display reports.
class KioskFonts
{
public:
    // Registers Wine's Tahoma once when their files are present; missing files are skipped.
    static void registerSubstitutes();
    // The substitute family for a designed one (unknown families stay as they are).
    static QString family(const QString &designed);
    static QFont font(const QString &designed, double points, bool bold = false);
};
