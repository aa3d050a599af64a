/*
 * Sets the system clock from a local date and time. The record is checked and converted to
 * milliseconds since the epoch, which go to systemd-timedated over D-Bus first. The noService flag
 * decides what follows a failure: clock_settime is tried when the bus or the service is absent,
 * while a refusal by a running service is final.
 */
#include "platform/TimedatedClockSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// How long systemd-timedated may take to answer (it may ask polkit first).
constexpr int kReplyTimeoutMs = 5000;

// Empty on success, else why the service refused.
QString setThroughTimedated(qint64 msecs, bool *noService)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        *noService = true;
        return QStringLiteral("no system bus");
    }
    // SetTime(usec_utc, relative, interactive)
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // The service takes microseconds, so 1500 ms is sent as 1500000. The two false values make the
    // time absolute and rule out an interactive authorization prompt.
    call << qint64(msecs * 1000) << false << false;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    *noService = reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                 || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    // A timeout also ends here with noService false, so it is reported without trying
    // clock_settime.
    return QStringLiteral("systemd-timedated: %1 (%2)").arg(reply.errorMessage(), reply.errorName());
}

} // namespace

Status TimedatedClockSetter::setLocalTime(const LocalTimeRecord &record)
{
    const QDateTime local(QDate(record.year, record.month, record.day),
                          QTime(record.hour, record.minute, record.second), Qt::LocalTime);
    // Stops dates such as 31 April before the system is asked.
    if (!local.isValid())
        return Status::failure(QStringLiteral("%1-%2-%3 %4:%5:%6 is no valid local time.")
                                   .arg(record.year).arg(record.month).arg(record.day)
                                   .arg(record.hour).arg(record.minute).arg(record.second));
    const qint64 msecs = local.toMSecsSinceEpoch();

    bool noService = false;
    const QString refused = setThroughTimedated(msecs, &noService);
    if (refused.isEmpty())
        return Status::success();
    if (!noService)
        return Status::failure(refused);
    timespec ts{};
    ts.tv_sec = msecs / 1000;
    ts.tv_nsec = long(msecs % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return Status::success();
    // Saved at once, because building the message may change errno.
    const int error = errno;
    return Status::failure(QStringLiteral("%1; clock_settime: %2").arg(refused, QString::fromLocal8Bit(std::strerror(error))));
}
