#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A decoded picture, or why there is none.
struct PictureResult
{
    QImage image;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Pictures from files and from bytes fetched out of the database, decoded in
// memory (no temporary file).
class PictureLoader
{
public:
    // Fails when the file is missing or unreadable ("File not found: ...") or
    // not a picture Qt can decode ("Invalid picture: ...").
    static PictureResult loadFile(const QString &path);
    // Fails for empty bytes or bytes that are not a picture.
    static PictureResult decode(const QByteArray &bytes);
};
