/*
 * Sizes text by arithmetic alone, so layout tests do not depend on installed fonts: with the
 * defaults "Hello" measures 30 by 13.
 */
#pragma once

#include "controls/button/TextMeasurer.h"

// Every character is charWidth wide; lines are lineHeight high.
class FixedMeasurer : public TextMeasurer
{
public:
    explicit FixedMeasurer(int charWidth = 6, int lineHeight = 13)
        : m_charWidth(charWidth), m_lineHeight(lineHeight)
    {
    }
    QSize Measure(const QString &text) const override
    {
        return QSize(m_charWidth * static_cast<int>(text.size()), m_lineHeight);
    }

private:
    int m_charWidth;
    int m_lineHeight;
};
