#include "platform/TimedatedClockSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>

#include <ctime>

void TimedatedClockSetter::setLocalTime(const LocalTimeRecord &record)
{
    const QDateTime local(QDate(record.year, record.month, record.day),
                          QTime(record.hour, record.minute, record.second), Qt::LocalTime);
    if (!local.isValid())
        return;
    const qint64 msecs = local.toMSecsSinceEpoch();

    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        // SetTime(usec_utc, relative, interactive); the reply is not awaited.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
        call << qint64(msecs * 1000) << false << false;
        if (bus.send(call))
            return;
    }
    timespec ts{};
    ts.tv_sec = msecs / 1000;
    ts.tv_nsec = long(msecs % 1000) * 1000000L;
    (void)clock_settime(CLOCK_REALTIME, &ts);
}
