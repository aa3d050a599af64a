// Pictures from files and from fetched bytes.
#include "platform/PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks that pictures load from a file and from bytes in memory, and that each kind of bad input
// gives an error result. One small image is saved as JPEG for loadFile() and as PNG for decode().
TEST(PictureLoader, FilesAndBytes)
{
    QTemporaryDir dir;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString good = dir.filePath("good.jpg");
    ASSERT_TRUE(image.save(good, "JPEG"));
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    // Closing writes the buffered text to disk before loadFile() opens it.
    bad.close();

    const PictureResult loaded = PictureLoader::loadFile(good);
    ASSERT_TRUE(loaded.ok());
    // JPEG may alter the pixels, so only the size is compared.
    EXPECT_EQ(loaded.image.size(), QSize(30, 20));
    EXPECT_TRUE(PictureLoader::loadFile(dir.filePath("none.jpg")).error.startsWith("File not found: "));
    EXPECT_TRUE(PictureLoader::loadFile(dir.path()).error.startsWith("File not found: ")) << "a folder is no file";
    EXPECT_TRUE(PictureLoader::loadFile(bad.fileName()).error.startsWith("Invalid picture: "));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_TRUE(PictureLoader::decode(bytes).ok());
    EXPECT_FALSE(PictureLoader::decode(QByteArray()).ok());
    // Twenty bytes hold the PNG signature but end inside the header chunk, so a recognised format
    // alone must not be enough.
    EXPECT_FALSE(PictureLoader::decode(bytes.left(20)).ok());
}
