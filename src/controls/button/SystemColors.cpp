#include "controls/button/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The classic colour table mapped onto the palette roles that play the same part.
bool roleFor(int index, RoleOf &out)
{
    using P = QPalette;
    switch (index) {
    case 0: out = {P::Active, P::Button}; return true;           // scroll bar
    case 1: out = {P::Active, P::Window}; return true;           // desktop
    case 2: out = {P::Active, P::Highlight}; return true;        // active caption
    case 3: out = {P::Inactive, P::Mid}; return true;            // inactive caption
    case 4: out = {P::Active, P::Window}; return true;           // menu
    case 5: out = {P::Active, P::Base}; return true;             // window
    case 6: out = {P::Active, P::Shadow}; return true;           // window frame
    case 7: out = {P::Active, P::WindowText}; return true;       // menu text
    case 8: out = {P::Active, P::Text}; return true;             // window text
    case 9: out = {P::Active, P::HighlightedText}; return true;  // caption text
    case 10: out = {P::Active, P::Button}; return true;          // active border
    case 11: out = {P::Inactive, P::Button}; return true;        // inactive border
    case 12: out = {P::Active, P::Dark}; return true;            // application workspace
    case 13: out = {P::Active, P::Highlight}; return true;       // highlight
    case 14: out = {P::Active, P::HighlightedText}; return true; // highlight text
    case 15: out = {P::Active, P::Button}; return true;          // button face
    case 16: out = {P::Active, P::Dark}; return true;            // button shadow
    case 17: out = {P::Disabled, P::Text}; return true;          // grey text
    case 18: out = {P::Active, P::ButtonText}; return true;      // button text
    case 19: out = {P::Inactive, P::WindowText}; return true;    // inactive caption text
    case 20: out = {P::Active, P::Light}; return true;           // button highlight
    case 21: out = {P::Active, P::Shadow}; return true;          // 3D dark shadow
    case 22: out = {P::Active, P::Midlight}; return true;        // 3D light
    case 23: out = {P::Active, P::ToolTipText}; return true;     // info text
    case 24: out = {P::Active, P::ToolTipBase}; return true;     // info background
    case 26: out = {P::Active, P::Link}; return true;            // hot light
    case 27: out = {P::Active, P::Highlight}; return true;       // gradient active caption
    case 28: out = {P::Inactive, P::Mid}; return true;           // gradient inactive caption
    case 29: out = {P::Active, P::Highlight}; return true;       // menu highlight
    case 30: out = {P::Active, P::Window}; return true;          // menu bar
    default: return false;
    }
}

} // namespace

ColorRef SystemColors::color(int index)
{
    RoleOf r{};
    if (!roleFor(index, r))
        return 0;
    return ColorRefs::fromQRgb(QGuiApplication::palette().color(r.group, r.role).rgb());
}

ColorRef SystemColors::translate(ColorRef value)
{
    if (value < -1)
        return color(value & 0xff);
    return value;
}
