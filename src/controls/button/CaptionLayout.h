#pragma once

#include "controls/button/PixelRect.h"

#include <QString>
#include <QVector>

class TextMeasurer;

// One laid-out caption line: the point where the text is drawn (top-left of
// the text cell before turning) and its unturned extent.
struct CaptionLine {
    qint32 X = 0;
    qint32 Y = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    QString Text;
};

// What the layout reads from the button.
struct CaptionLayoutInput {
    QString caption;
    int width = 0;
    int height = 0;
    bool iconLoaded = false;
    int iconSize = 2;
    int buttonStyle = 0;
    int orientation = 0; // CaptionOrientation
    int alignment = 1;
    int iconAlignment = 0; // IconAlignmentValue
};

// The laid-out caption. It persists between layouts: an icon-only layout keeps
// the focus rectangle and the underline of the previous one.
struct CaptionLayoutState {
    QVector<CaptionLine> Lines;
    qint16 AccessKeyPos = 0;
    qint32 UnderlineX = 0;
    qint32 UnderlineY = 0;
    qint16 UnderlineLength = 0;
    PixelRect FocusRect;
    qint32 IconX = 0;
    qint32 IconY = 0;
};

// The access-key marker of a caption: its position (from 1, after "&&" pairs
// are collapsed; 0 for none) and the lower-case key character (empty when the
// marker is the last character).
struct AccessKey {
    bool hasMarker = false;
    qint16 position = 0;
    QString key;
};

// Breaks the caption into lines, shortens over-long words with "...", places
// lines, underline and icon, and computes the focus rectangle. Never fails: a
// caption that does not fit is clipped when drawn.
class CaptionLayout
{
public:
    static AccessKey ParseAccessKey(const QString &caption);

    // Lays out into state (AccessKeyPos must already be set by the caller).
    static void LayoutCaption(const CaptionLayoutInput &in, const TextMeasurer &measurer,
                              CaptionLayoutState &state);
};
