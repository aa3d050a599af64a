#pragma once

#include <QByteArray>

// A generated head-and-shoulders portrait as JPEG bytes, the same for the same seed.
QByteArray paintPortraitJpeg(int seed, const QString &initials);
