/*
 * Draws a laid-out caption onto the raster: the text lines, then the access-key underline, then
 * the icon. Each line takes up to three passes, two shifted copies and the text itself. All
 * positions come from the layout, and one common offset moves text, underline and icon together.
 */
#include "controls/button/CaptionPainter.h"

#include "controls/raster/RasterSurface.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

struct Pass {
    ColorRef color;
    int offset;
};

} // namespace

void CaptionPainter::DrawCaption(RasterSurface &surface, const CaptionPaintInput &in,
                                 const CaptionLayoutState &layout, ColorRef textColor, ColorRef lowerColor,
                                 ColorRef upperColor)
{
    if (surface.image().isNull())
        return;
    // Pressed and disabled captions sit one pixel lower and to the right,
    // except on the shaded type, whose face does not move.
    const int off = ((!in.enabled || in.visualState == 2) && in.buttonType != 4) ? 1 : 0;

    // The order matters: the text goes last so that it covers the shifted copies. A pressed button
    // of type 2 has off 1, so the passes land at 0, 2 and 1.
    Pass passes[3] = {{upperColor, -1}, {lowerColor, 1}, {textColor, 0}};
    // A disabled button keeps the caller's colours, whatever its caption style.
    if (in.enabled && in.captionStyle != 0) {
        switch (in.captionStyle) {
        case 1:
            passes[0] = {in.embossShadow, -1};
            passes[1] = {in.embossMid, 1};
            passes[2] = {in.paletteText, 0};
            break;
        case 2:
            passes[0] = {in.embossMid, -1};
            passes[1] = {in.embossShadow, 1};
            passes[2] = {in.paletteText, 0};
            break;
        case 3:
            passes[0] = {in.embossShadow, 1};
            passes[1] = {in.embossShadow, -1};
            passes[2] = {in.paletteText, 0};
            break;
        default:
            break;
        }
    }

    {
        // The block ends this painter before another one opens on the same image, as Qt allows one
        // active painter per device.
        QPainter painter(&surface.image());
        if (!surface.shape().isEmpty())
            painter.setClipRegion(surface.shape());
        painter.setFont(in.font);
        const int ascent = QFontMetrics(in.font).ascent();
        for (const CaptionLine &line : layout.Lines) {
            if (line.Text.isEmpty())
                continue;
            for (const Pass &pass : passes) {
                if (pass.color == ColorRefs::none)
                    continue;
                painter.save();
                painter.setPen(QColor::fromRgb(ColorRefs::toQRgb(pass.color)));
                // The reference point is the top-left corner of the text cell;
                // turned text turns about it.
                painter.translate(line.X + off + pass.offset, line.Y + off + pass.offset);
                // Turning after the move keeps the pass offsets in screen directions, so the
                // copies stay up-left and down-right of turned text too.
                if (in.orientation == 1)
                    painter.rotate(-90);
                else if (in.orientation != 0)
                    painter.rotate(90);
                // drawText() takes the baseline, so the ascent puts the top of the text cell at
                // the origin.
                painter.drawText(0, ascent, line.Text);
                painter.restore();
            }
        }
    }

    if (layout.AccessKeyPos != 0 && textColor != ColorRefs::none) {
        const QRgb c = ColorRefs::toQRgb(textColor);
        const int x = off + layout.UnderlineX;
        const int y = off + layout.UnderlineY;
        if (in.orientation != 0)
            surface.line(x, y, x, y + layout.UnderlineLength, c);
        else
            surface.line(x, y, x + layout.UnderlineLength, y, c);
    }

    if (in.iconLoaded) {
        const int px = in.iconSize * 8;
        QPainter painter(&surface.image());
        if (!surface.shape().isEmpty())
            painter.setClipRegion(surface.shape());
        const QPoint at(off + layout.IconX, off + layout.IconY);
        // While disabled, only disabledIcon is considered; if it is null no icon appears, and
        // iconPicture does not stand in for it.
        if (in.enabled) {
            if (!in.iconPicture.isNull())
                painter.drawImage(QRect(at, QSize(px, px)), in.iconPicture);
        } else if (!in.disabledIcon.isNull()) {
            // A plain copy: the disabled image already holds the background.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(at, in.disabledIcon, QRect(0, 0, px, px));
        }
    }
}
