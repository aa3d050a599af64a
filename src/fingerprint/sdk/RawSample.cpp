/*
 * Turns grey bytes, a QImage or an image file into a RawSample, refusing empty or oversized input
 * before copying pixels. A file is decoded and passed on to fromImage(), and `out` is assigned
 * only on success, so a failure leaves its former content.
 */
#include "fingerprint/sdk/RawSample.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace fpsdk {

Status RawSample::fromGreyBytes(const unsigned char *data, int width, int height, int dpi, RawSample &out)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return Status::EmptySample;
    if (width > kMaxSide || height > kMaxSide)
        return Status::TooLarge;
    GreyImage image(width, height);
    // The rows must follow each other without padding, one byte per pixel.
    std::memcpy(image.data.data(), data, image.data.size());
    out = RawSample(std::move(image), dpi > 0 ? dpi : 500);
    return Status::Ok;
}

Status RawSample::fromImage(const QImage &source, int dpi, RawSample &out)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return Status::EmptySample;
    if (source.width() > kMaxSide || source.height() > kMaxSide)
        return Status::TooLarge;
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    GreyImage image(grey.width(), grey.height());
    // Row by row, because QImage pads its scan lines to multiples of four bytes: a row 101 pixels
    // wide takes 104.
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(&image.at(0, y), grey.constScanLine(y), size_t(grey.width()));
    out = RawSample(std::move(image), dpi > 0 ? dpi : 500);
    return Status::Ok;
}

Status RawSample::fromFile(const QString &path, int dpi, RawSample &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::FileUnreadable;
    QImageReader reader(&file);
    if (!reader.canRead())
        return Status::NotAnImage;
    const QSize size = reader.size();
    // Some formats do not tell their size before decoding; fromImage() then catches a picture that
    // is too large.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        return Status::TooLarge;
    QImage image;
    if (!reader.read(&image))
        return Status::NotAnImage;
    return fromImage(image, dpi, out);
}

} // namespace fpsdk
