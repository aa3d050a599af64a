#pragma once

#include <QImage>

// The screen's own background picture (1076 x 768), in place until the
// wallpaper file is loaded: a quiet gradient that keeps every text readable.
class BuiltInBackground
{
public:
    static constexpr int kWidth = 1076;
    static constexpr int kHeight = 768;
    static QImage picture();
};
