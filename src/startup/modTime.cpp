#include "startup/modTime.h"

#include "database/TimeKeepingDatabase.h"
#include "logging/LogCategories.h"
#include "controls/MessageBoxes.h"
#include "platform/ApplicationTitle.h"
#include "platform/SystemClockSetter.h"

#include <QDateTime>

namespace {
// Servers deliver a date-time; the embedded file delivers its text form.
QDateTime toDateTime(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}
} // namespace

modTime::modTime(TimeKeepingDatabase &database, SystemClockSetter &clock, MessageBoxes &boxes)
    : m_database(database), m_clock(clock), m_boxes(boxes)
{
}

void modTime::SetTimeFromServer()
{
    LocalTimeRecord record{};
    const DbResult<DbRecordSet> result = m_database.serverDateTime();
    QDateTime server;
    if (result.ok() && !result.value.isEmpty()) {
        server = toDateTime(result.value.value(0, QStringLiteral("ServerDateTime")));
    }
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
    if (m_database.serverClockIsLocal())
        return;
    m_clock.setLocalTime(record);
}
