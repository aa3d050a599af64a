/*
 * Speaks texts by running espeak-ng as a child process, one text at a time. A missing program, a
 * missing audio device or a failed start ends say quietly. An unknown language gives an empty
 * voice name, which say replaces with en-us.
 */
#include "platform/EspeakVoice.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

EspeakVoice::EspeakVoice()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

EspeakVoice::~EspeakVoice()
{
    if (isSpeaking()) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void EspeakVoice::say(const QString &text, const QString &voice, int wordsPerMinute)
{
    // Looked up once per run of the application, so an espeak-ng installed later is not found
    // until a restart; the audio check is repeated for every text.
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty() || !audioDevicePresent())
        return;
    if (isSpeaking()) {
        // QProcess refuses to start while its old process runs, so that one is killed and waited
        // for first.
        m_process.kill();
        m_process.waitForFinished(500);
    }
    // The text goes in on standard input, never as an argument, so that no text
    // can be taken for an option.
    m_process.start(program, {QStringLiteral("-v"), voice.isEmpty() ? QStringLiteral("en-us") : voice,
                              QStringLiteral("-s"), QString::number(wordsPerMinute), QStringLiteral("--stdin")});
    if (!m_process.waitForStarted(1000))
        return;
    m_process.write(text.toUtf8() + '\n');
    // Sends end of input once the buffered text is written, which tells espeak-ng that the text is
    // complete.
    m_process.closeWriteChannel();
}

QString EspeakVoice::voiceForLanguage(int languageId)
{
    switch (languageId) {
    case 1033: return QStringLiteral("en-us");
    case 2057: return QStringLiteral("en-gb");
    case 1031: return QStringLiteral("de");
    case 1034: case 3082: return QStringLiteral("es");
    case 1036: return QStringLiteral("fr");
    case 1040: return QStringLiteral("it");
    case 1043: return QStringLiteral("nl");
    case 1046: return QStringLiteral("pt-br");
    default: return QString();
    }
}

bool EspeakVoice::audioDevicePresent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()
        && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native"))
            || QFileInfo::exists(runtime + QStringLiteral("/pipewire-0"))))
        return true;
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    // ALSA playback nodes look like pcmC0D0p, while capture nodes end in c. They are device files,
    // which QDir lists only with the System filter.
    return !QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*p")}, QDir::System).isEmpty();
}
