/*
 * Reads a JSON character file into a look, checking in turn that the file opens, has the right
 * format and version, and names a character. A failure there ends the read with an error sentence.
 * After that nothing fails: absent or unusable settings fall back to defaults, and numbers are
 * held to a range.
 */
#include "platform/CharacterFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A missing key or a value that is not a string reads as an empty string, which makes an invalid
// colour and so selects the fallback.
QColor colour(const QJsonObject &object, const char *key, const QColor &fallback)
{
    const QColor c(object.value(QLatin1String(key)).toString());
    return c.isValid() ? c : fallback;
}

// The fallback replaces a missing value or one that is not a whole number; a whole number out of
// range is clamped instead, so a pointSize of 72 becomes 48.
int number(const QJsonObject &object, const char *key, int fallback, int low, int high)
{
    const int value = object.value(QLatin1String(key)).toInt(fallback);
    return qBound(low, value, high);
}
} // namespace

CharacterFileResult CharacterFile::read(const QString &path)
{
    CharacterFileResult result;
    QFile file(path);
    // The isFile test turns away folders before an open is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The character file %1 cannot be found.").arg(path);
        return result;
    }
    QJsonParseError parseError;
    // At most 1 MiB is read, so JSON that runs on beyond that is cut short and fails to parse.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20), &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QLatin1String("format")).toString() != QLatin1String("dtr-character")) {
        result.error = QStringLiteral("The file %1 is not a character file.").arg(path);
        return result;
    }
    // A missing version reads as 0 and is refused too.
    if (root.value(QLatin1String("version")).toInt() != 1) {
        result.error = QStringLiteral("The character file %1 has a version this program does not read.").arg(path);
        return result;
    }
    CharacterLook &look = result.look;
    look.name = root.value(QLatin1String("name")).toString().trimmed();
    if (look.name.isEmpty()) {
        result.error = QStringLiteral("The character file %1 names no character.").arg(path);
        return result;
    }
    // Without this section the object is empty and every colour takes its default; the sections
    // below behave the same way.
    const QJsonObject colours = root.value(QLatin1String("colours")).toObject();
    look.skin = colour(colours, "skin", QColor(0x4f, 0x86, 0xe8));
    look.robe = colour(colours, "robe", QColor(0x6c, 0x3f, 0xb5));
    look.sash = colour(colours, "sash", QColor(0xf2, 0xc1, 0x4e));
    look.hair = colour(colours, "hair", QColor(0x22, 0x22, 0x22));
    look.outline = colour(colours, "outline", QColor(0x1d, 0x2a, 0x4d));
    const QJsonObject balloon = root.value(QLatin1String("balloon")).toObject();
    look.balloonBack = colour(balloon, "background", QColor(0xff, 0xfb, 0xe6));
    look.balloonBorder = colour(balloon, "border", QColor(0x1d, 0x2a, 0x4d));
    // The default stands in for a missing font, but an empty string in the file is kept.
    look.balloonFont = balloon.value(QLatin1String("font")).toString(QStringLiteral("DejaVu Sans"));
    look.balloonPointSize = number(balloon, "pointSize", 12, 6, 48);
    const QJsonObject voice = root.value(QLatin1String("voice")).toObject();
    look.voice = voice.value(QLatin1String("default")).toString(QStringLiteral("en-us"));
    look.wordsPerMinute = number(voice, "wordsPerMinute", 150, 80, 400);
    const QJsonObject timing = root.value(QLatin1String("timing")).toObject();
    look.showMs = number(timing, "showMs", 500, 0, 5000);
    look.hideMs = number(timing, "hideMs", 500, 0, 5000);
    look.msPerCharacter = number(timing, "msPerCharacter", 70, 10, 1000);
    look.minimumSpeakMs = number(timing, "minimumSpeakMs", 2000, 0, 20000);
    return result;
}
