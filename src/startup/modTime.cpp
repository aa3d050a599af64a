/*
 * Turns one query result into a clock change. SetTimeFromServer asks the database, has toDateTime
 * read the value, splits it into the record's fields and lets implausibility veto it before the
 * clock is touched. Each stage can end the call early. The message box belongs to the reading
 * stage; a vetoed or failed clock change goes to the log alone.
 */
#include "startup/modTime.h"

#include "database/TimeKeepingDatabase.h"
#include "logging/LogCategories.h"
#include "controls/MessageBoxes.h"
#include "platform/ApplicationTitle.h"
#include "platform/LocalClock.h"
#include "platform/SystemClockSetter.h"

#include <QDateTime>

namespace {
// Servers deliver a date-time; the embedded file delivers its text form.
QDateTime toDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    // A null value becomes empty text here, matches none of the formats and ends as an invalid
    // date-time, which the caller treats as a failed read.
    const QString text = value.toString().trimmed();
    // fromString must match the whole text, so "2024-03-05 08:15:00.250" fails the first format
    // and is read by the second.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}
} // namespace

modTime::modTime(TimeKeepingDatabase &database, SystemClockSetter &clock, MessageBoxes &boxes, const LocalClock &now,
                 ServerClockBounds bounds)
    : m_database(database), m_clock(clock), m_boxes(boxes), m_now(now), m_bounds(std::move(bounds))
{
}

QString modTime::implausibility(const QDateTime &server, const QDateTime &local) const
{
    // An unset notBefore switches off this test and the next one, leaving only the step limit.
    if (m_bounds.notBefore.isValid() && server < m_bounds.notBefore)
        return QStringLiteral("it lies before this program was built (%1)")
            .arg(m_bounds.notBefore.toLocalTime().toString(Qt::ISODate));
    // A clock before the build was never set (a flat clock battery): the server knows better.
    if (m_bounds.notBefore.isValid() && local < m_bounds.notBefore)
        return {};
    // Positive when the server is ahead: local 08:00:00 and server 08:05:00 give 300. A step equal
    // to maxStepSeconds still passes.
    const qint64 step = local.secsTo(server);
    if (qAbs(step) > m_bounds.maxStepSeconds)
        return QStringLiteral("it is %1 seconds %2 this computer's, more than the %3 allowed (ClockMaxStep)")
            .arg(qAbs(step))
            .arg(step > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"))
            .arg(m_bounds.maxStepSeconds);
    return {};
}

void modTime::SetTimeFromServer()
{
    LocalTimeRecord record{};
    const DbResult<DbRecordSet> result = m_database.serverDateTime();
    QDateTime server;
    if (result.ok() && !result.value.isEmpty()) {
        server = toDateTime(result.value.value(0, QStringLiteral("ServerDateTime")));
    }
    // An empty result passes this test and reaches the silent return below.
    if (!result.ok() || (!result.value.isEmpty() && !server.isValid())) {
        qCWarning(lcClock).noquote() << "The server's time could not be read:"
                                     << (result.ok() ? QStringLiteral("not a date and time") : result.status.description());
        m_boxes.showMessage(QStringLiteral("Problem encountered while retrieving server time. Please contact EDP."),
                     MessageIcon::Critical, applicationTitle());
        return;
    }
    if (result.value.isEmpty())
        return;

    // Filled field by field in this order; day of week and milliseconds stay 0.
    record.hour = std::uint16_t(server.time().hour());
    record.minute = std::uint16_t(server.time().minute());
    record.second = std::uint16_t(server.time().second());
    record.milliseconds = 0;
    record.day = std::uint16_t(server.date().day());
    record.month = std::uint16_t(server.date().month());
    record.year = std::uint16_t(server.date().year());
    // Tested after the query, so a failing read brings the box even when the clock would be left
    // alone.
    if (m_database.serverClockIsLocal())
        return;
    const QDateTime local = m_now.now();
    // The server's wall-clock figures are taken as this computer's local time, whatever zone the
    // value carries, and without milliseconds, so the plausibility test judges the same second
    // that record would set.
    const QDateTime asRead(server.date(), QTime(server.time().hour(), server.time().minute(), server.time().second()),
                           Qt::LocalTime);
    const QString refused = implausibility(asRead, local);
    if (!refused.isEmpty()) {
        qCWarning(lcClock).noquote() << QStringLiteral("The server's time %1 was not taken, the clock stays at %2: %3.")
                                            .arg(asRead.toString(Qt::ISODate), local.toString(Qt::ISODate), refused);
        return;
    }
    const Status set = m_clock.setLocalTime(record);
    if (!set.ok())
        qCWarning(lcClock).noquote() << QStringLiteral("The clock could not be set to the server's time %1 (it stays at %2): %3")
                                            .arg(asRead.toString(Qt::ISODate), local.toString(Qt::ISODate), set.description());
}
