#pragma once

#include "fingerprint/sdk/GreyImage.h"
#include "fingerprint/sdk/Status.h"

#include <QString>

class QImage;

namespace fpsdk {

// What a reader delivers: a grey picture of the finger with its resolution.
class RawSample
{
public:
    RawSample() = default;
    RawSample(GreyImage image, int dpi) : m_image(std::move(image)), m_dpi(dpi) {}

    // Copies 8-bit grey rows; fails with EmptySample/TooLarge before allocating anything big.
    static Status fromGreyBytes(const unsigned char *data, int width, int height, int dpi, RawSample &out);
    // Any QImage, turned to grey; fails with EmptySample/TooLarge.
    static Status fromImage(const QImage &image, int dpi, RawSample &out);
    // Reads an image file (PNG, BMP, ...) checking its size before decoding; fails with
    // FileUnreadable, NotAnImage, EmptySample or TooLarge.
    static Status fromFile(const QString &path, int dpi, RawSample &out);

    bool isEmpty() const { return m_image.isEmpty(); }
    const GreyImage &image() const { return m_image; }
    int dpi() const { return m_dpi; }

    static constexpr int kMaxSide = 4000;
    static constexpr int kMinSide = 64;

private:
    GreyImage m_image;
    int m_dpi = 500;
};

} // namespace fpsdk
