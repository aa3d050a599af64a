#pragma once

#include "controls/button/TextMeasurer.h"

#include <QFont>
#include <QFontMetrics>

// Measures with a font's metrics: the advance width and the line height
// (ascent plus descent), the extent of the unturned text.
class QtTextMeasurer : public TextMeasurer
{
public:
    explicit QtTextMeasurer(const QFont &font) : m_metrics(font) {}
    QSize Measure(const QString &text) const override
    {
        return QSize(m_metrics.horizontalAdvance(text), m_metrics.height());
    }

private:
    QFontMetrics m_metrics;
};
