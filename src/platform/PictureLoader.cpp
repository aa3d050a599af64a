/*
 * Turns a picture file or raw bytes into a QImage; loadFile reads the whole file and hands its
 * bytes to decode.
 */
#include "platform/PictureLoader.h"

#include <QFile>
#include <QFileInfo>

PictureResult PictureLoader::loadFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {QImage(), QStringLiteral("File not found: %1").arg(path)};
    PictureResult result = decode(file.readAll());
    // decode knows no path, so its general message is replaced by one that names the file.
    if (!result.ok())
        result.error = QStringLiteral("Invalid picture: %1").arg(path);
    return result;
}

PictureResult PictureLoader::decode(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return {QImage(), QStringLiteral("Invalid picture")};
    return {image, QString()};
}
