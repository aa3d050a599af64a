/*
 * Turns a list of stored controls into an indented JSON document and back, in memory or on disk.
 * save writes what toJson builds and load passes what it read to fromJson, so both directions
 * share one layout. Reading checks the envelope first, then the entries in order, and stops at the
 * first problem. fromJson's messages tell only what is wrong; load puts the path in front.
 */
#include "controls/FormFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// toJson writes this name and version and fromJson accepts no others, so raising the version shuts
// out existing files unless fromJson learns to read them.
static const char *const FormatName = "dtr-controls-form";
static const int FormatVersion = 1;

QByteArray FormFile::toJson(const QList<StoredControl> &controls)
{
    QJsonArray list;
    for (const StoredControl &control : controls) {
        QJsonObject entry;
        entry.insert(QStringLiteral("name"), control.name);
        entry.insert(QStringLiteral("class"), control.className);
        entry.insert(QStringLiteral("properties"), control.properties.toJson());
        list.append(entry);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(FormatName));
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("controls"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

FormFileResult FormFile::fromJson(const QByteArray &json)
{
    FormFileResult result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        result.error = QStringLiteral("not a JSON document: %1 at offset %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    // Valid JSON whose top level is an array gives an empty object here and so fails the format
    // test.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FormatName)) {
        result.error = QStringLiteral("not a form file (no \"format\": \"%1\")").arg(QLatin1String(FormatName));
        return result;
    }
    // A version that is missing or not a whole number becomes -1 and is refused like any other
    // unsupported one.
    const int version = root.value(QStringLiteral("version")).toInt(-1);
    if (version != FormatVersion) {
        result.error = QStringLiteral("form file version %1 is not supported").arg(version);
        return result;
    }
    if (!root.value(QStringLiteral("controls")).isArray()) {
        result.error = QStringLiteral("form file has no list of controls");
        return result;
    }
    const QJsonArray list = root.value(QStringLiteral("controls")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject entry = list.at(i).toObject();
        StoredControl control;
        control.name = entry.value(QStringLiteral("name")).toString();
        control.className = entry.value(QStringLiteral("class")).toString();
        // An entry that is not an object reads as an empty one and is caught here too. The message
        // counts from 1, so index 1 is "control 2".
        if (control.name.isEmpty()) {
            result.error = QStringLiteral("control %1 has no name").arg(i + 1);
            return result;
        }
        QString why;
        if (!PropertyBag::fromJson(entry.value(QStringLiteral("properties")).toArray(), &control.properties, &why)) {
            result.error = QStringLiteral("control \"%1\": %2").arg(control.name, why);
            return result;
        }
        result.controls.append(control);
    }
    // Set only once every entry was read; callers must test ok before they use the controls.
    result.ok = true;
    return result;
}

bool FormFile::save(const QString &path, const QList<StoredControl> &controls, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray json = toJson(controls);
    // A short write skips the commit, and a QSaveFile destroyed without a commit discards its
    // temporary file.
    if (file.write(json) != json.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

FormFileResult FormFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FormFileResult result;
        result.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return result;
    }
    FormFileResult result = fromJson(file.readAll());
    if (!result.ok)
        result.error = path + QStringLiteral(": ") + result.error;
    return result;
}
