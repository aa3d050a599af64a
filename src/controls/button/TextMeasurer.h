#pragma once

#include <QSize>
#include <QString>

// Width and height of a text drawn as one line with the caption font, before
// any turning; no "&" processing, no clipping.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // Never fails; an empty text has width 0 and the font's line height.
    virtual QSize Measure(const QString &text) const = 0;
};
