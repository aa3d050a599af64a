/*
 * Turns image bytes or an image file into a JPEG of bounded size. fromFile checks the kind and
 * size of the file before reading it, then hands the bytes to fromBytes, which decodes, shrinks
 * and encodes them; failures come back prefixed with the path.
 */
#include "office/EmployeePhoto.h"

#include "common/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace EmployeePhoto {

DbResult<QByteArray> fromBytes(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
        return DbResult<QByteArray>::failure(QStringLiteral("not an image"));
    // Only shrinks, keeping the proportions: 1200 x 800 becomes 480 x 320, and a smaller picture
    // keeps its size.
    if (image.width() > kMaxWidth || image.height() > kMaxHeight)
        image = image.scaled(kMaxWidth, kMaxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the image is first made opaque RGB.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 85))
        return DbResult<QByteArray>::failure(QStringLiteral("cannot be stored as JPEG"));
    return {jpeg, DbStatus::success()};
}

DbResult<QByteArray> fromFile(const QString &path)
{
    auto fail = [&](const QString &why) { return DbResult<QByteArray>::failure(QStringLiteral("photo %1: %2").arg(path, why)); };
    const Status regular = RegularFile::check(path);
    if (!regular.ok())
        return fail(regular.description());
    if (QFileInfo(path).size() > kMaxFileBytes)
        return fail(QStringLiteral("larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // One byte beyond the limit is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024)));
    auto photo = fromBytes(bytes);
    if (!photo.ok())
        return fail(photo.status.description());
    return photo;
}

} // namespace EmployeePhoto
