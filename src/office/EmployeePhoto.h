#pragma once

#include "database/DbStatus.h"

#include <QByteArray>
#include <QString>

// An employee's photo as stored in the masters: a JPEG no larger than the
// kiosk shows it. Only a regular file of at most kMaxFileBytes that decodes as
// an image is taken: devices, pipes and text files are refused.
namespace EmployeePhoto {

constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
constexpr int kMaxWidth = 480;
constexpr int kMaxHeight = 640;

// The JPEG made from the image file at path; fails naming the file and why.
DbResult<QByteArray> fromFile(const QString &path);
// The JPEG made from image bytes; fails when they are no image.
DbResult<QByteArray> fromBytes(const QByteArray &bytes);

} // namespace EmployeePhoto
