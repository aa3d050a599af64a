#pragma once

#include <QColor>
#include <QString>

// What a character file ("*.acs", our own JSON format "dtr-character",
// version 1) says about one character: its name, colours, voice and timing.
struct CharacterLook
{
    QString name;
    QColor skin;
    QColor robe;
    QColor sash;
    QColor hair;
    QColor outline;
    QColor balloonBack;
    QColor balloonBorder;
    QString balloonFont;
    int balloonPointSize = 12;
    QString voice;               // espeak-ng voice when the language identifier is unknown
    int wordsPerMinute = 150;
    int showMs = 500;
    int hideMs = 500;
    int msPerCharacter = 70;
    int minimumSpeakMs = 2000;
};

struct CharacterFileResult
{
    CharacterLook look;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

class CharacterFile
{
public:
    // Fails with a sentence naming the file when it is missing, unreadable, not
    // JSON, not of our format or version, or lacks the name.
    static CharacterFileResult read(const QString &path);
};
