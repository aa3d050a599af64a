#include "logging/SystemLog.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

QString g_program;
bool g_toJournal = false;

// syslog levels: 2 critical, 3 error, 4 warning, 6 info, 7 debug.
int priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 4;
}

// True when standard error is the journal's stream that systemd connected: JOURNAL_STREAM
// names its device and inode (a program started from such a service with its standard error
// redirected elsewhere must not prefix its lines).
bool standardErrorIsJournal()
{
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    if (stream.isEmpty())
        return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream.constData(), "%llu:%llu", &device, &inode) != 2)
        return false;
    struct stat status;
    if (fstat(fileno(stderr), &status) != 0)
        return false;
    return status.st_dev == device && status.st_ino == inode;
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = systemLogLine(g_program, g_toJournal, priorityOf(type), context.category, message);
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString systemLogLine(const QString &program, bool toJournal, int priority, const char *category,
                      const QString &message)
{
    QString text = message;
    // One entry per message: a line break inside would start an entry without a priority.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool named = category && std::strcmp(category, "default") != 0;
    const QString prefix = named ? QString::fromLatin1(category) + QLatin1String(": ") : QString();
    if (toJournal)
        return QStringLiteral("<%1>%2%3").arg(priority).arg(prefix, text);
    return program + QLatin1String(": ") + prefix + text;
}

void installSystemLog(const char *program)
{
    g_program = QString::fromLocal8Bit(program);
    g_toJournal = standardErrorIsJournal();
    qInstallMessageHandler(writeMessage);
}
