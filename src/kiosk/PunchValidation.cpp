/*
 * Decides from one read of the employee's last punch whether a new one may be saved, must be
 * confirmed first or is refused. CheckLastPunch tests in a fixed order: read fault, 15-minute
 * rule, no earlier punch, then equal kinds, and the first that applies settles the verdict. It
 * saves nothing itself; the caller acts on the outcome.
 */
#include "kiosk/PunchValidation.h"

#include "database/TimeKeepingDatabase.h"
#include "database/admin/MissingRight.h"
#include "platform/LocalClock.h"
#include "platform/PendingEvents.h"
#include "logging/LogCategories.h"

#include <QDebug>
#include <QLocale>
#include <QTimeZone>

// Drops the seconds and counts in UTC, where each day has 1440 minutes. From 08:00:59 to 08:15:00
// gives 15, although only 14 minutes and a second passed; from 08:00:00 to 08:14:59 gives 14.
qint64 PunchValidation::minuteBoundaries(const QDateTime &from, const QDateTime &to)
{
    // Wall-clock minutes, as the clock reads them: no time-zone shift takes part.
    auto minutes = [](const QDateTime &t) {
        const QDateTime wall(t.date(), QTime(t.time().hour(), t.time().minute()), Qt::UTC);
        return wall.toSecsSinceEpoch() / 60;
    };
    return minutes(to) - minutes(from);
}

QString PunchValidation::confirmationText(const QString &T, const QDateTime &lastPunch)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Your last ") + T + QStringLiteral(" was ") + crlf
           + QLocale().toString(lastPunch, QStringLiteral("MMMM dd, yyyy hh:mm AP")) + QStringLiteral(".") + crlf
           + QStringLiteral(" Are you sure you want to ") + T + QStringLiteral(" again?") + crlf
           + QStringLiteral("If YES press 1 otherwise press 2.");
}

LastPunchVerdict PunchValidation::CheckLastPunch(const QString &E, TransactionKind Transaction,
                                                 bool fifteenMinuteRule) const
{
    using Outcome = LastPunchVerdict::Outcome;
    const DbResult<DbRecordSet> last = m_database.getEmployeeLastHandPunch(E);
    if (!last.ok()) {
        // Nothing is saved without knowing the last punch.
        qCWarning(lcDatabase).noquote() << "Last punch could not be read:" << MissingRight::plainly(last.status).description();
        return {Outcome::Fault, {}};
    }
    const DbRecordSet &rows = last.value;
    if (fifteenMinuteRule && !rows.isEmpty()) {
        const QVariant transdate = rows.value(0, "Transdate");
        // A NULL Transdate skips the rule. A last punch later than the clock gives a negative
        // count, which is below 15 and so also TooSoon.
        if (!transdate.isNull() && minuteBoundaries(transdate.toDateTime(), m_clock.now()) < 15)
            return {Outcome::TooSoon, {}};
    }
    if (rows.isEmpty())
        return {Outcome::FirstPunch, {}};

    m_pendingEvents.run();

    const QString transType = rows.value(0, "TransType").toString();
    const QString T = transType == transactionCode(TransactionKind::TimeIn) ? QStringLiteral("TIME IN") : QStringLiteral("TIME OUT");
    // The kinds are equal here, so T names the last punch and the new one alike.
    if (transType == transactionCode(Transaction))
        return {Outcome::AskAgain, confirmationText(T, rows.value(0, "Transdate").toDateTime())};
    return {Outcome::Save, {}};
}
