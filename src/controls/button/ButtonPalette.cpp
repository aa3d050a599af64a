/*
 * Turns a button's colour scheme number into the seven colours its faces are drawn with. Face and
 * the text colours come from the stored properties, fixed greys, the container or the system, and
 * schemes 2 and 4 derive the four edge colours from Face. With updateProperties set, the other
 * schemes store their colours, so a later switch to scheme 2 starts from the colours last
 * computed.
 */
#include "controls/button/ButtonPalette.h"

#include "controls/button/ShadeColor.h"
#include "controls/button/SystemColors.h"

namespace {

// Reads p.Face, so the caller has to assign it first; called earlier, this would shade the default
// 0.
void deriveShades(ButtonPalette &p)
{
    p.Shadow = ShadeColor(p.Face, -64, false);
    p.Light = ShadeColor(p.Face, 31, false);
    p.Highlight = ShadeColor(p.Face, 47, false);
    p.DarkShadow = ShadeColor(p.Face, -192, false);
}

constexpr ColorRef lightGrey = ColorRefs::rgb(192, 192, 192);
constexpr ColorRef white = ColorRefs::rgb(255, 255, 255);

} // namespace

ButtonPalette SetColors(int colorScheme, ButtonColorProperties &props, bool updateProperties,
                        const ContainerColors &container)
{
    ButtonPalette p;
    switch (colorScheme) {
    case 2:
        // The stored colours are the input here, so nothing is written back, whatever
        // updateProperties says.
        p.HoverText = props.MouseOver;
        p.Text = props.ForeColor;
        p.Face = props.BackColor;
        deriveShades(p);
        break;
    case 3:
        p.Highlight = white;
        props.EmbossEngraveShadow = white;
        p.Face = lightGrey;
        p.Shadow = ColorRefs::rgb(128, 128, 128);
        p.Light = ColorRefs::rgb(223, 223, 223);
        p.DarkShadow = 0;
        p.Text = p.HoverText = 0;
        props.EmbossEngraveMid = lightGrey;
        // The emboss colours are set regardless; the flag guards just the three colours that
        // scheme 2 would read.
        if (updateProperties) {
            props.BackColor = lightGrey;
            props.ForeColor = 0;
            props.MouseOver = 0;
        }
        break;
    case 4:
        p.Face = container.background;
        p.Text = container.text;
        p.HoverText = p.Text;
        deriveShades(p);
        props.EmbossEngraveMid = lightGrey;
        props.EmbossEngraveShadow = white;
        if (updateProperties) {
            props.BackColor = p.Face;
            props.ForeColor = p.Text;
            props.MouseOver = p.HoverText;
        }
        break;
    default:
        p.Face = SystemColors::color(SystemColors::ButtonFace);
        p.Shadow = SystemColors::color(SystemColors::ButtonShadow);
        p.Light = SystemColors::color(SystemColors::Light3D);
        p.DarkShadow = SystemColors::color(SystemColors::DarkShadow3D);
        p.Highlight = SystemColors::color(SystemColors::ButtonHighlight);
        p.Text = p.HoverText = SystemColors::color(SystemColors::ButtonText);
        props.EmbossEngraveMid = lightGrey;
        props.EmbossEngraveShadow = white;
        if (updateProperties) {
            props.ForeColor = p.Text;
            props.BackColor = p.Face;
            props.MouseOver = p.Text;
        }
        break;
    }
    return p;
}
