// The terminals' heartbeats and the attempts the kiosks refused, as the office reads them, and
// the daily purge of old attempts. The kiosks write both through their own procedures.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"
#include "database/admin/MissingRight.h"

namespace {

using AdminSqlValues::naiveTime;
using AdminSqlValues::textOf;
using AdminSqlValues::timeText;

const QString kDaysSetting = QStringLiteral("RefusedAttemptDays");
// Stands in whenever the stored setting is not a positive whole number.
constexpr int kDefaultDays = 90;
constexpr int kMostDays = 3650;

} // namespace

// The board's time comes from the database server, not from this computer's clock. It is read
// before the rows, so a heartbeat saved between the two queries may be later than serverNow. If
// either query fails, the caller gets no partial board.
DbResult<TerminalBoard> SqlPayrollAdministration::terminalBoard()
{
    using Result = DbResult<TerminalBoard>;
    TerminalBoard board;
    const auto now = m_session.query(m_session.serverTimeQuery(), {});
    if (!now.ok())
        return Result::failure(now.status.description());
    board.serverNow = naiveTime(now.value.value(0, 0));
    // A terminal registered twice (any case) shows once, as its first row.
    const auto rows = m_session.query(
        QStringLiteral("SELECT t.ComputerName, t.SaveAs, h.ComputerName, h.ProgramVersion, h.StartedAt, h.ReaderState, "
                       "h.ReaderDevice, h.ClockOffset, h.Backlog, h.OldestBacklog, h.LastPunch, h.IntervalSeconds, "
                       "h.LastSeen FROM tbcTerminal t LEFT JOIN tbcTerminalHeartbeat h "
                       "ON lower(h.ComputerName) = lower(t.ComputerName) "
                       "WHERE t.id = (SELECT min(u.id) FROM tbcTerminal u WHERE lower(u.ComputerName) = "
                       "lower(t.ComputerName)) ORDER BY lower(t.ComputerName)"),
        {});
    if (!rows.ok())
        return Result::failure(rows.status.description());
    for (const QVariantList &row : rows.value.rows()) {
        TerminalStatusRecord t;
        t.computerName = textOf(row.value(0));
        t.saveAs = textOf(row.value(1));
        // The LEFT JOIN keeps a terminal that has no heartbeat, with every h column null. A
        // matched heartbeat cannot have a null ComputerName, because the join compares it, so this
        // column tells the two cases apart. An unseen terminal keeps the record's initial values
        // in the remaining fields.
        t.seen = !textOf(row.value(2)).isNull();
        if (t.seen) {
            t.programVersion = textOf(row.value(3));
            t.startedAt = naiveTime(row.value(4));
            t.readerState = textOf(row.value(5));
            t.readerDevice = textOf(row.value(6));
            t.clockOffsetSeconds = row.value(7).toInt();
            t.backlog = row.value(8).toInt();
            t.oldestBacklog = naiveTime(row.value(9));
            t.lastPunch = naiveTime(row.value(10));
            // A null or zero interval reads as 0 and becomes 1, so users of the record can count
            // on at least one second.
            t.intervalSeconds = qMax(1, row.value(11).toInt());
            t.lastSeen = naiveTime(row.value(12));
        }
        board.terminals << t;
    }
    return {board, DbStatus::success()};
}

// Builds one statement from whichever filters are set. Placeholders are bound by position, so each
// condition must be added to command in the same order as its value is added to values.
DbResult<QList<RefusedAttemptRecord>> SqlPayrollAdministration::refusedAttempts(const RefusedAttemptFilter &filter)
{
    using Result = DbResult<QList<RefusedAttemptRecord>>;
    // Checked only when both ends are given; equal dates are a valid period of one day.
    if (filter.from.isValid() && filter.to.isValid() && filter.to < filter.from)
        return Result::failure(QStringLiteral("The period ends (%1) before it starts (%2).")
                                   .arg(filter.to.toString(Qt::ISODate), filter.from.toString(Qt::ISODate)));
    // The always true condition lets every filter below start with AND, whichever of them comes
    // first. The column order is the one the records are filled in further down.
    QString command = QStringLiteral("SELECT id, ComputerName, AttemptedAt, empnum, TransType, Reason, RecordedAt "
                                     "FROM tbcRefusedAttempt WHERE 1 = 1");
    QVariantList values;
    if (filter.from.isValid()) {
        command += QStringLiteral(" AND AttemptedAt >= %1").arg(timeParameter());
        // In UTC each day starts at 00:00, whereas a local zone may skip midnight when its clocks
        // change.
        values << timeText(filter.from.startOfDay(Qt::UTC));
    }
    if (filter.to.isValid()) {
        command += QStringLiteral(" AND AttemptedAt < %1").arg(timeParameter());
        // The last day is included whole: with to = 5 March the bound is 6 March 00:00 and the
        // comparison is strict, so an attempt at 23:59:59.9 on the 5th still counts.
        values << timeText(filter.to.addDays(1).startOfDay(Qt::UTC));
    }
    // A blank number means no filter by employee.
    if (!filter.empNum.trimmed().isEmpty()) {
        command += QStringLiteral(" AND empnum = ?");
        values << filter.empNum.trimmed();
    }
    // The id settles the order of attempts with equal times, so a limited list is cut at a
    // definite row. A limit of zero or less still asks for one row.
    command += QStringLiteral(" ORDER BY AttemptedAt DESC, id DESC") + firstRows(qMax(1, filter.limit));
    const auto result = m_session.query(command, values);
    if (!result.ok())
        return Result::failure(result.status.description());
    QList<RefusedAttemptRecord> attempts;
    attempts.reserve(result.value.rowCount());
    for (const QVariantList &row : result.value.rows())
        attempts << RefusedAttemptRecord{row.value(0).toLongLong(), textOf(row.value(1)), naiveTime(row.value(2)),
                                         textOf(row.value(3)),      textOf(row.value(4)), textOf(row.value(5)),
                                         naiveTime(row.value(6))};
    return {attempts, DbStatus::success()};
}

DbResult<int> SqlPayrollAdministration::refusedAttemptDays()
{
    const auto result =
        m_session.query(QStringLiteral("SELECT Value FROM tbcOfficeSetting WHERE Name = ?"), {kDaysSetting});
    if (!result.ok())
        return DbResult<int>::failure(result.status.description());
    bool ok = false;
    // " 30 " gives 30, while "0", "-5", "abc" and blank text all give 90.
    const int days = textOf(result.value.value(0, 0)).trimmed().toInt(&ok);
    return {ok && days > 0 ? days : kDefaultDays, DbStatus::success()};
}

DbStatus SqlPayrollAdministration::setRefusedAttemptDays(int days)
{
    if (days < 1 || days > kMostDays)
        return DbStatus::failure(
            QStringLiteral("Refused attempts are kept between 1 and %1 days, not %2.").arg(kMostDays).arg(days));
    // The old value is read, the new one written and the audit entry made in one transaction, so a
    // change and its audit entry stand or fall together.
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        // This is the value in effect, not the stored text: if the setting held "abc", the audit
        // shows 90 as the old value.
        const auto before = refusedAttemptDays();
        if (!before.ok())
            return before.status;
        // Step 006 made the row: the supervisor may change a setting's value, not add one.
        const auto written = m_session.query(QStringLiteral("UPDATE tbcOfficeSetting SET Value = ? WHERE Name = ?"),
                                             {QString::number(days), kDaysSetting});
        if (!written.ok())
            return written.status;
        return writeAudit(QStringLiteral("setting change"), kDaysSetting, QString(),
                          {{QStringLiteral("value"), before.value}}, {{QStringLiteral("value"), days}});
    });
    return MissingRight::explain(done, QStringLiteral("change the office's settings"), QStringLiteral("supervisor"));
}

DbResult<int> SqlPayrollAdministration::purgeRefusedAttempts()
{
    int purged = 0;
    // The setting, the cutoff, the count, the deletion and the audit entry share one transaction;
    // any failure returned from here ends the purge.
    const DbStatus done = m_session.inTransaction([&]() -> DbStatus {
        const auto days = refusedAttemptDays();
        if (!days.ok())
            return days.status;
        const auto now = m_session.query(m_session.serverTimeQuery(), {});
        if (!now.ok())
            return now.status;
        // The time of day is kept: with 90 days, a purge on 10 June at 14:30 has its cutoff on 12
        // March at 14:30. An attempt exactly at the cutoff stays.
        const QDateTime before = naiveTime(now.value.value(0, 0)).addDays(-days.value);
        // Counted with the same condition and bound as the DELETE below; this number goes into the
        // audit entry and back to the caller.
        const auto counted = m_session.query(
            QStringLiteral("SELECT count(*) FROM tbcRefusedAttempt WHERE AttemptedAt < %1").arg(timeParameter()),
            {timeText(before)});
        if (!counted.ok())
            return counted.status;
        purged = counted.value.value(0, 0).toInt();
        // A day with nothing to purge succeeds with 0 and leaves no audit entry.
        if (purged == 0)
            return DbStatus::success();
        const auto deleted = m_session.query(
            QStringLiteral("DELETE FROM tbcRefusedAttempt WHERE AttemptedAt < %1").arg(timeParameter()),
            {timeText(before)});
        if (!deleted.ok())
            return deleted.status;
        return writeAudit(QStringLiteral("attempts purge"), QStringLiteral("refused attempts"), QString(),
                          {{QStringLiteral("before"), timeText(before)}, {QStringLiteral("count"), purged}}, {});
    });
    // purged may already hold a count when a later step fails, so it is returned only after the
    // transaction has succeeded.
    if (!done.ok())
        return DbResult<int>::failure(
            MissingRight::explain(done, QStringLiteral("purge refused attempts"), QStringLiteral("supervisor"))
                .description());
    return {purged, DbStatus::success()};
}
