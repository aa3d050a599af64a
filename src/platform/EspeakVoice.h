#pragma once

#include <QProcess>
#include <QString>

// The character's voice: espeak-ng, started for each text and left to finish
// by itself. Where espeak-ng or an audio device is missing, the character is
// silent; silence is not an error.
class EspeakVoice
{
public:
    EspeakVoice();
    ~EspeakVoice();

    // Starts speaking and returns at once; a text still being spoken is cut off.
    void say(const QString &text, const QString &voice, int wordsPerMinute);
    bool isSpeaking() const { return m_process.state() != QProcess::NotRunning; }

    // The espeak-ng voice for a Windows language identifier, or "" when unknown.
    static QString voiceForLanguage(int languageId);
    // A sound card or a sound server this user can reach.
    static bool audioDevicePresent();

private:
    QProcess m_process;
};
