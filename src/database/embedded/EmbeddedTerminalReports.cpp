/*
 * Checks what a kiosk reports about itself and stores it in the embedded SQLite file. Both public
 * calls take the same path: look up the host name among the registered terminals, turn the text
 * arguments into stored values, then run one statement with bound values. A heartbeat overwrites
 * its computer's row, while a refused attempt is inserted as a new one. Arguments are read by
 * position without a length check, so the caller must pass nine for a heartbeat and four for a
 * refused attempt. Success returns an empty record set; a failure carries its message as text.
 */
#include "database/embedded/EmbeddedTerminalReports.h"

#include "database/PunchDateFormat.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Result = DbResult<DbRecordSet>;

// Compared exactly and with case after trimming, so "Too soon" is refused while " too soon " is
// accepted.
const QStringList kReasons{QStringLiteral("finger not matched"),   QStringLiteral("unknown number"),
                           QStringLiteral("too soon"),             QStringLiteral("repeat not confirmed"),
                           QStringLiteral("reader fault"),         QStringLiteral("database fault")};

// Prefers the text of the database itself; QSqlError::text() also carries the driver's words and
// serves only when the database gave none.
QString errorText(const QSqlError &error)
{
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
}

// Values bind by position, so their order must follow the placeholders. On success the query
// stands before its first row and the caller must call next(); error is written only on failure.
bool run(QSqlQuery &q, const QString &text, const QVariantList &values, QString *error)
{
    // Must be set before the statement runs; rows can then only be read onwards, which suits
    // callers that read a single row.
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        *error = errorText(q.lastError());
        return false;
    }
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return false;
    }
    return true;
}

// A kiosk time "MM/dd/yyyy HH:mm:ss" as stored; '' is NULL, anything else an error naming what.
bool storedTime(const QString &text, const QString &what, QVariant *stored, QString *error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *stored = QVariant(QMetaType(QMetaType::QString));
        return true;
    }
    // Parsing before storing refuses impossible dates and brings accepted ones to a single stored
    // form.
    const QDateTime at = PunchDateFormat::parseDateTime(trimmed);
    if (!at.isValid()) {
        *error = QStringLiteral("The %1 '%2' is not of the form MM/dd/yyyy HH:mm:ss.").arg(what, text);
        return false;
    }
    *stored = at.toString(PunchDateFormat::kStoredDateTime);
    return true;
}

// Accepts one to nine digits, so the largest value, 999999999, fits an int and toInt() cannot
// overflow. "007" gives 7; "-5" and "1234567890" are refused. Blank text is no error: it gives the
// caller's default.
bool wholeNumber(const QString &text, const QString &what, int empty, int *value, QString *error)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *value = empty;
        return true;
    }
    if (!digits.match(trimmed).hasMatch()) {
        *error = QStringLiteral("The %1 '%2' is not a whole number.").arg(what, text);
        return false;
    }
    *value = trimmed.toInt();
    return true;
}

// Trims first and cuts to width after, so leading blanks do not use up the width. Blank text
// becomes a typed NULL rather than ''.
QVariant nullIfEmpty(const QString &text, int width)
{
    const QString trimmed = text.trimmed().left(width);
    return trimmed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(trimmed);
}

} // namespace

EmbeddedTerminalReports::EmbeddedTerminalReports(QSqlDatabase db, QString hostName)
    : m_db(std::move(db)), m_hostName(std::move(hostName))
{
}

// Returns the registered spelling of this computer's name, not the host's own: the column compares
// without case, so host "kiosk1" finds "KIOSK1" and the reports are stored under that. With
// duplicate registrations the lowest id wins. A null string with a success status means not
// registered; callers must test the status first, then isNull().
DbResult<QString> EmbeddedTerminalReports::callingTerminal()
{
    QSqlQuery q(m_db);
    QString error;
    if (!run(q, QStringLiteral("SELECT ComputerName FROM tbcTerminal WHERE ComputerName = ? ORDER BY id LIMIT 1"),
             {m_hostName}, &error))
        return DbResult<QString>::failure(error);
    return {q.next() ? q.value(0).toString() : QString(), DbStatus::success()};
}

Result EmbeddedTerminalReports::heartbeat(const QStringList &a)
{
    const auto terminal = callingTerminal();
    if (!terminal.ok())
        return Result::failure(terminal.status.description());
    if (terminal.value.isNull())
        return Result::failure(
            QStringLiteral("Computer %1 is not a registered terminal: its heartbeat is refused.").arg(m_hostName));
    QString error;
    QVariant started, kioskTime, oldest, lastPunch;
    int backlog = 0, interval = 30;
    const QString state = a.at(2).trimmed().toLower();
    // The chain stops at the first bad value, so error names just that one. A blank backlog counts
    // as 0 and a blank interval as 30 seconds; blank times pass here as NULL.
    if (!storedTime(a.at(4), QStringLiteral("kiosk time"), &kioskTime, &error)
        || !storedTime(a.at(1), QStringLiteral("start time"), &started, &error)
        || !storedTime(a.at(6), QStringLiteral("oldest kept punch"), &oldest, &error)
        || !storedTime(a.at(7), QStringLiteral("last punch"), &lastPunch, &error)
        || !wholeNumber(a.at(5), QStringLiteral("backlog"), 0, &backlog, &error)
        || !wholeNumber(a.at(8), QStringLiteral("interval"), 30, &interval, &error))
        return Result::failure(error);
    // The other times may be missing, but without this one no clock offset can be computed.
    if (kioskTime.isNull())
        return Result::failure(QStringLiteral("The heartbeat carries no kiosk time."));
    if (state != QLatin1String("connected") && state != QLatin1String("disconnected") && state != QLatin1String("none"))
        return Result::failure(
            QStringLiteral("The reader state '%1' is not connected, disconnected or none.").arg(a.at(2)));
    // The file's "server" clock is this computer's own.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const QDateTime kiosk = QDateTime::fromString(kioskTime.toString(), PunchDateFormat::kStoredDateTime);
    // Positive when the kiosk's clock is ahead: now 08:00:00 and kiosk 08:00:45 give 45, kiosk
    // 07:59:30 gives -30. The bounds keep the offset of a badly set clock within a signed 32-bit
    // integer.
    const qint64 offset = qBound(qint64(-2000000000), now.secsTo(kiosk), qint64(2000000000));
    QSqlQuery upsert(m_db);
    // The conflict clause relies on ComputerName being unique in the table. Every other column is
    // replaced, also by NULL, so a value the new heartbeat leaves blank does not survive from the
    // previous one. An interval of 0 is stored as 1, and LastSeen comes from this computer's
    // clock, not from the kiosk time.
    if (!run(upsert,
             QStringLiteral("INSERT INTO tbcTerminalHeartbeat (ComputerName, ProgramVersion, StartedAt, ReaderState, "
                            "ReaderDevice, ClockOffset, Backlog, OldestBacklog, LastPunch, IntervalSeconds, LastSeen) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (ComputerName) DO UPDATE SET "
                            "ProgramVersion = excluded.ProgramVersion, StartedAt = excluded.StartedAt, "
                            "ReaderState = excluded.ReaderState, ReaderDevice = excluded.ReaderDevice, "
                            "ClockOffset = excluded.ClockOffset, Backlog = excluded.Backlog, "
                            "OldestBacklog = excluded.OldestBacklog, LastPunch = excluded.LastPunch, "
                            "IntervalSeconds = excluded.IntervalSeconds, LastSeen = excluded.LastSeen"),
             {terminal.value, a.at(0).trimmed().left(50), started, state, nullIfEmpty(a.at(3), 200), offset, backlog,
              oldest, lastPunch, qMax(1, interval), now.toString(PunchDateFormat::kStoredDateTime)},
             &error))
        return Result::failure(error);
    return {DbRecordSet(), DbStatus::success()};
}

// Checks run in the order registration, time, reason, and nothing is written unless all pass.
Result EmbeddedTerminalReports::refusedAttempt(const QStringList &a)
{
    const auto terminal = callingTerminal();
    if (!terminal.ok())
        return Result::failure(terminal.status.description());
    if (terminal.value.isNull())
        return Result::failure(
            QStringLiteral("Computer %1 is not a registered terminal: its refused attempt is not recorded.")
                .arg(m_hostName));
    QString error;
    QVariant at;
    if (!storedTime(a.at(0), QStringLiteral("attempt time"), &at, &error))
        return Result::failure(error);
    // storedTime accepts blank text as NULL, so a missing time has to be refused separately.
    if (at.isNull())
        return Result::failure(QStringLiteral("The refused attempt carries no time."));
    const QString reason = a.at(3).trimmed();
    if (!kReasons.contains(reason))
        return Result::failure(
            QStringLiteral("The reason '%1' is not one a refused attempt is recorded with.").arg(a.at(3)));
    QSqlQuery insert(m_db);
    // The typed number and the transaction are not checked, only cut to 20 and 10 characters, with
    // blanks stored as NULL. An attempt with an unknown number can thus still be recorded.
    if (!run(insert,
             QStringLiteral("INSERT INTO tbcRefusedAttempt (ComputerName, AttemptedAt, empnum, TransType, Reason) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {terminal.value, at, nullIfEmpty(a.at(1), 20), nullIfEmpty(a.at(2), 10), reason}, &error))
        return Result::failure(error);
    return {DbRecordSet(), DbStatus::success()};
}
