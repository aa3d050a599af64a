/*
 * Maps a colour index to a QColor through a fixed table, without any state.
 */
#pragma once

#include <QColor>

// The 16-colour QBasic palette by index; an index outside 0..15 gives black.
inline QColor QBColor(int index)
{
    // The position in the table is the index, so the order matters: entry 12 is full red, entry 4
    // the darker one.
    static const QRgb palette[16] = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),     qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0),   qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),     qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 255, 255),
    };
    return QColor(index >= 0 && index < 16 ? palette[index] : palette[0]);
}
