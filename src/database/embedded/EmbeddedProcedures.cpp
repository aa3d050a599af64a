/*
 * Answers the timekeeping procedures by name with SQL on the SQLite connection. call() matches the
 * name, checks the argument count and hands the arguments to a body, which returns a record set or
 * a failure text. Both punch saves end in storeHandPunch(), which checks the punch before it
 * writes. The daily record takes two calls in order: dtrInqueryInitialized() pairs the punches
 * into tbcDTRInquery, then dtrInquery() reads the rows back. Those rows are kept by employee and
 * host name, so both calls must come from the same computer.
 */
#include "database/embedded/EmbeddedProcedures.h"

#include "database/ControlCode.h"
#include "database/PunchDateFormat.h"
#include "database/SqlResultReader.h"
#include "database/embedded/EmbeddedTerminalReports.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Result = DbResult<DbRecordSet>;

// The database's own message is preferred; Qt's combined text serves only when that one is empty.
QString errorText(const QSqlError &error)
{
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
}

// Runs one statement with bound values; the query is left positioned before the first row.
bool run(QSqlQuery &q, const QString &text, const QVariantList &values, QString *error)
{
    // Set before the query runs, so that Qt need not cache rows already passed. Callers may
    // therefore only step ahead with next().
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        *error = errorText(q.lastError());
        return false;
    }
    // Values fill the question marks by position, so a caller's list must follow the order of the
    // placeholders in its text.
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return false;
    }
    return true;
}

QString wrongArguments(const QString &procedure, int expected, int given)
{
    return QStringLiteral("Procedure %1 expects %2 arguments, %3 given.").arg(procedure).arg(expected).arg(given);
}

// The stored form "yyyy-MM-dd HH:mm:ss" read by hand: QDateTime::fromString with
// a format costs tens of microseconds a value, which the recent-logs reload
// after every punch pays 500 times. Anything else falls back to the strict parse.
QDateTime storedDateTime(const QVariant &value)
{
    const QString text = value.toString();
    // Reads count digits into a number, "07" giving 0 and then 7, and fails at the first other
    // character. It does not check the length: the caller must know that from + count lies within
    // the text.
    auto digits = [&](int from, int count, int *out) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            n = n * 10 + (c.unicode() - '0');
        }
        *out = n;
        return true;
    };
    int y, mo, d, h, mi, s;
    // The size test must stay first: at() has no range check to fall back on, and the later tests
    // reach up to index 18.
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
        && digits(0, 4, &y) && digits(5, 2, &mo) && digits(8, 2, &d) && digits(11, 2, &h) && digits(14, 2, &mi)
        && digits(17, 2, &s)) {
        const QDate date(y, mo, d);
        const QTime time(h, mi, s);
        // Digits alone do not make a date: "2024-02-30 08:00:00" passes the tests above, fails
        // here and goes on to the strict parse.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    return QDateTime::fromString(text, PunchDateFormat::kStoredDateTime);
}

// "Cruz", "Ana" and "Lopez" give "Cruz, Ana L."; an empty or null middle name adds neither the
// space nor the dot.
QString employeeName(const QVariant &last, const QVariant &first, const QVariant &middle)
{
    QString name = last.toString().trimmed() + QStringLiteral(", ") + first.toString().trimmed();
    const QString m = middle.toString().trimmed();
    if (!m.isEmpty())
        name += QLatin1Char(' ') + m.left(1) + QLatin1Char('.');
    return name;
}

// The punch id as the procedures take it: a UUID written 8-4-4-4-12, stored in lower case; null otherwise.
QString punchIdOf(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString trimmed = text.trimmed();
    if (!uuid.match(trimmed).hasMatch())
        return QString();
    // One spelling per id: a resend in capitals is looked up, and meets the unique index, as the
    // same punch.
    return trimmed.toLower();
}

// Meant for text that punchIdOf() refused: it words the reason and checks nothing itself.
QString notAPunchId(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("The punch id is empty.")
                                    : QStringLiteral("The punch id '%1' is not a UUID.").arg(text);
}

} // namespace

EmbeddedProcedures::EmbeddedProcedures(QSqlDatabase db, QString hostName)
    : m_db(std::move(db)), m_hostName(std::move(hostName))
{
}

// Starts a transaction that holds SQLite's write lock from its first moment. The caller must end
// it with commit() or rollback() on the same connection. SQLite refuses a BEGIN inside an open
// transaction, so this fails when one is already running.
DbStatus EmbeddedProcedures::beginWrite(QSqlDatabase db)
{
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return DbStatus::failure(errorText(begin.lastError()));
    return DbStatus::success();
}

// Names are compared without regard to case. The calls that do not fit the table, by a second
// argument count or by a body outside it, are handled before the loop; an unknown name is a
// failure, not an empty result.
Result EmbeddedProcedures::call(const QString &name, const QStringList &arguments)
{
    struct Entry
    {
        const char *name;
        int argumentCount;
        Result (EmbeddedProcedures::*body)(const QStringList &);
    };
    static const Entry entries[] = {
        {"proc_TIMEKEEPING_GetEmployeeLogs2", 7, &EmbeddedProcedures::getEmployeeLogs2},
        {"proc_TIMEKEEPING_GetEmployeeLastHandPunch", 1, &EmbeddedProcedures::getEmployeeLastHandPunch},
        {"proc_TIMEKEEPING_SaveHandPunch", 5, &EmbeddedProcedures::saveHandPunch},
        {"proc_TIMEKEEPING_SaveHandPunchWithId", 6, &EmbeddedProcedures::saveHandPunchWithId},
        {"proc_TIMEKEEPING_HandPunchIdStored", 1, &EmbeddedProcedures::handPunchIdStored},
        {"proc_TIMEKEEPING_DTRInquery_Initialized", 3, &EmbeddedProcedures::dtrInqueryInitialized},
        {"proc_TIMEKEEPING_DTRInquery", 1, &EmbeddedProcedures::dtrInquery},
    };
    // The save with an id takes the clock review's two arguments or leaves them to their defaults.
    if (name.compare(QLatin1String("proc_TIMEKEEPING_SaveHandPunchWithId"), Qt::CaseInsensitive) == 0
        && arguments.size() == 8)
        return saveHandPunchWithId(arguments);
    if (name.compare(QLatin1String("proc_TIMEKEEPING_Search_ComputerName"), Qt::CaseInsensitive) == 0) {
        if (!arguments.isEmpty())
            return Result::failure(wrongArguments(name, 0, int(arguments.size())));
        return searchComputerName();
    }
    // The kiosk's reports of itself (schema step 006).
    if (name.compare(QLatin1String("proc_TIMEKEEPING_TerminalHeartbeat"), Qt::CaseInsensitive) == 0)
        return arguments.size() != 9 ? Result::failure(wrongArguments(name, 9, int(arguments.size())))
                                     : EmbeddedTerminalReports(m_db, m_hostName).heartbeat(arguments);
    if (name.compare(QLatin1String("proc_TIMEKEEPING_RecordRefusedAttempt"), Qt::CaseInsensitive) == 0)
        return arguments.size() != 4 ? Result::failure(wrongArguments(name, 4, int(arguments.size())))
                                     : EmbeddedTerminalReports(m_db, m_hostName).refusedAttempt(arguments);
    for (const Entry &entry : entries) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
            continue;
        // The bodies read arguments.at(i) unchecked and rely on this test. A save with an id and 8
        // arguments has already left above; one with 7 arrives here and is refused as expecting 6.
        if (arguments.size() != entry.argumentCount)
            return Result::failure(wrongArguments(name, entry.argumentCount, int(arguments.size())));
        return (this->*entry.body)(arguments);
    }
    return Result::failure(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
}

Result EmbeddedProcedures::searchComputerName()
{
    // The calling computer is the one that opened the connection.
    QSqlQuery q(m_db);
    QString error;
    // A computer without a terminal row gives success with no rows, so the caller has to look at
    // the row count.
    if (!run(q, QStringLiteral("SELECT ComputerName, SaveAs FROM tbcTerminal WHERE ComputerName = ? ORDER BY id"),
             {m_hostName}, &error))
        return Result::failure(error);
    return {readRecordSet(q), DbStatus::success()};
}

Result EmbeddedProcedures::getEmployeeLogs2(const QStringList &arguments)
{
    // Arguments: employee number ("" all), three unused, from-date, to-date, one unused.
    const QString empNum = arguments.at(0).trimmed();
    const QDate from = PunchDateFormat::parseDate(arguments.at(4));
    const QDate to = PunchDateFormat::parseDate(arguments.at(5));
    if (!from.isValid() || !to.isValid())
        return Result::failure(QStringLiteral("The period %1 - %2 is not of the form MM/dd/yyyy.")
                                   .arg(arguments.at(4), arguments.at(5)));
    // Dates are compared as text, which works because year, month and day stand in that order. The
    // bare date "2024-03-01" sorts before "2024-03-01 00:00:00", so a punch at midnight is
    // included.
    const QString fromText = from.toString(PunchDateFormat::kStoredDate);
    // The to-date's last second, not the next day: 12/31/9999 has none, and "10000-..." sorts before "9999-...".
    const QString toText = to.toString(PunchDateFormat::kStoredDate) + QStringLiteral(" 23:59:59");

    // The left join keeps punches whose number has no row in tbpMaster. storeHandPunch() accepts
    // employees found only in tbcMaster, so such punches can exist.
    QString text = QStringLiteral(
        "SELECT p.TransDate, p.TransType, p.empnum, m.Lastname, m.Firstname, m.MiddleName "
        "FROM tbcHandPunch p LEFT JOIN tbpMaster m ON m.empnum = p.empnum "
        "WHERE p.TransDate >= ? AND p.TransDate <= ? ");
    QVariantList values{fromText, toText};
    // The condition and its value are added together, after the two dates, to keep placeholders
    // and values in step.
    if (!empNum.isEmpty()) {
        text += QStringLiteral("AND p.empnum = ? ");
        values << empNum;
    }
    // Newest first, so the limit cuts off the oldest punches of the period; the id decides between
    // punches of the same second.
    text += QStringLiteral("ORDER BY p.TransDate DESC, p.id DESC LIMIT %1").arg(kRecentLogsLimit);

    QSqlQuery q(m_db);
    QString error;
    if (!run(q, text, values, &error))
        return Result::failure(error);
    DbRecordSet result({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Type"),
                        QStringLiteral("EmpNum"), QStringLiteral("EmployeeName")},
                       {});
    // Type "1" is shown as IN and every other value as OUT. A null last name, which a missing
    // master row also gives, leaves EmployeeName null instead of a lone comma.
    while (q.next()) {
        const QDateTime at = storedDateTime(q.value(0));
        result.appendRow({at.date(), at.time(),
                          q.value(1).toString() == QLatin1String("1") ? QStringLiteral("IN") : QStringLiteral("OUT"),
                          q.value(2).toString(),
                          q.isNull(3) ? QVariant() : QVariant(employeeName(q.value(3), q.value(4), q.value(5)))});
    }
    return {result, DbStatus::success()};
}

Result EmbeddedProcedures::getEmployeeLastHandPunch(const QStringList &arguments)
{
    QSqlQuery q(m_db);
    QString error;
    // For two punches in the same second the one with the higher id counts as the last.
    if (!run(q, QStringLiteral("SELECT TransDate, TransType, Terminal FROM tbcHandPunch WHERE empnum = ? "
                               "ORDER BY TransDate DESC, id DESC LIMIT 1"),
             {arguments.at(0).trimmed()}, &error))
        return Result::failure(error);
    DbRecordSet result({QStringLiteral("Transdate"), QStringLiteral("TransType"), QStringLiteral("Terminal")}, {});
    // An employee without punches gets the column names and no row, still as a success.
    if (q.next())
        result.appendRow({storedDateTime(q.value(0)), q.value(1).toString(), q.value(2).toString()});
    return {result, DbStatus::success()};
}

// The null id selects the plain insert, so this path makes no check for a punch sent twice.
Result EmbeddedProcedures::saveHandPunch(const QStringList &arguments)
{
    return storeHandPunch(arguments, QString(), QVariant(), QVariant());
}

// Can be repeated with the same id: a resend is answered like a first save and writes nothing.
// Arguments 0 to 4 are the punch, 5 is the id, 6 the clock review and 7 the clock offset.
Result EmbeddedProcedures::saveHandPunchWithId(const QStringList &arguments)
{
    const QString id = punchIdOf(arguments.at(5));
    if (id.isNull())
        return Result::failure(notAPunchId(arguments.at(5)));
    // Asked before the remaining arguments are examined, so a resend succeeds on its id alone and
    // leaves the stored row as it was.
    const Result stored = handPunchIdStored({id});
    if (!stored.ok())
        return stored;
    // Stored already: the kiosk lost the first answer and sends the punch again.
    if (stored.value.value(0, 0).toInt() != 0)
        return {DbRecordSet(), DbStatus::success()};
    // value() gives an empty string past the end of the list, so a call with 6 arguments takes the
    // same path as one with two empty ones, and both columns become NULL.
    const QString review = arguments.value(6).trimmed();
    const QString offsetText = arguments.value(7).trimmed();
    QVariant offset;
    if (!offsetText.isEmpty()) {
        // Nine digits at most keep the number within int, as 999999999 is below 2147483647, so
        // toInt() below cannot overflow. "-90" passes; "+90" and "1.5" are refused.
        static const QRegularExpression seconds(QStringLiteral("^-?[0-9]{1,9}$"));
        if (!seconds.match(offsetText).hasMatch())
            return Result::failure(
                QStringLiteral("The clock offset '%1' is not a whole number of seconds.").arg(arguments.value(7)));
        offset = offsetText.toInt();
    }
    return storeHandPunch(arguments.mid(0, 5), id, review.isEmpty() ? QVariant() : QVariant(review), offset);
}

// Answers with one row holding 1 or 0, which saveHandPunchWithId() reads as cell (0, 0). A
// malformed id is a failure, not a 0.
Result EmbeddedProcedures::handPunchIdStored(const QStringList &arguments)
{
    const QString id = punchIdOf(arguments.at(0));
    if (id.isNull())
        return Result::failure(notAPunchId(arguments.at(0)));
    QSqlQuery q(m_db);
    QString error;
    if (!run(q, QStringLiteral("SELECT 1 FROM tbcHandPunch WHERE PunchId = ?"), {id}, &error))
        return Result::failure(error);
    const bool stored = q.next();
    // Ends the read here, because saveHandPunchWithId() may go on to an insert on this connection.
    q.finish();
    return {DbRecordSet({QStringLiteral("Stored")}, {{stored ? 1 : 0}}), DbStatus::success()};
}

// Takes exactly the five punch arguments; the id and clock values come separately and are used
// only when the id is not null. Nothing is written until each check has passed, so a refused punch
// leaves no trace in the table.
Result EmbeddedProcedures::storeHandPunch(const QStringList &arguments, const QString &punchId,
                                          const QVariant &clockReview, const QVariant &clockOffset)
{
    const QString empNum = arguments.at(0).trimmed();
    const QString dateTimeText = arguments.at(1);
    const QString transType = arguments.at(2).trimmed();
    const QString controlCode = arguments.at(3);
    const QString terminal = arguments.at(4);

    if (empNum.isEmpty())
        return Result::failure(QStringLiteral("The employee number is empty."));
    const QDateTime at = PunchDateFormat::parseDateTime(dateTimeText);
    if (!at.isValid())
        return Result::failure(QStringLiteral("The punch time '%1' is not of the form MM/dd/yyyy HH:mm:ss.")
                                   .arg(dateTimeText));
    // Type 1 opens a pair in dtrInqueryInitialized(), and 3 closes one. Testing this and the time
    // first means the control code is compared with values already known to be valid.
    if (transType != QLatin1String("1") && transType != QLatin1String("3"))
        return Result::failure(QStringLiteral("The transaction type '%1' is neither 1 nor 3.").arg(transType));
    if (!ControlCode::matches(controlCode, transType, at))
        return Result::failure(QStringLiteral("The control code '%1' does not agree with the punch.").arg(controlCode));

    QSqlQuery known(m_db);
    QString error;
    // The number may be an employee or a machine number in either master, hence the same value
    // four times. The limit applies to the whole union: one hit is enough.
    if (!run(known, QStringLiteral("SELECT 1 FROM tbpMaster WHERE empnum = ? OR MachineNum = ? "
                                   "UNION ALL SELECT 1 FROM tbcMaster WHERE empnum = ? OR MachineNum = ? LIMIT 1"),
             {empNum, empNum, empNum, empNum}, &error))
        return Result::failure(error);
    const bool isKnown = known.next();
    // The check's read must end before the insert: SQLite refuses to turn an open read into a
    // write while another process writes, without waiting in the busy handler.
    known.finish();
    if (!isKnown)
        return Result::failure(QStringLiteral("Employee %1 is not in the employee masters.").arg(empNum));

    QSqlQuery insert(m_db);
    QString text = QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                  "VALUES (?, ?, ?, ?, ?)");
    // The time is stored in year-first form, "03/05/2024 08:01:00" as "2024-03-05 08:01:00",
    // because the period filters and the sorting compare it as text.
    QVariantList values{empNum, at.toString(PunchDateFormat::kStoredDateTime), transType, controlCode, terminal};
    if (!punchId.isNull()) {
        // Another process may have stored the same id since the check: the unique index keeps one.
        text = QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal, PunchId, "
                              "ClockReview, KioskClockOffset) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                              "ON CONFLICT (PunchId) WHERE PunchId IS NOT NULL DO NOTHING");
        // Appended in the order of the three extra columns. When the id turns out to be taken, the
        // insert does nothing and still succeeds, so the sender gets the same answer as for a
        // stored punch.
        values << punchId << clockReview << clockOffset;
    }
    if (!run(insert, text, values, &error))
        return Result::failure(error);
    return {DbRecordSet(), DbStatus::success()};
}

// Rebuilds this computer's rows for one employee. Punches are read and paired in memory first; the
// old rows are then replaced in a single transaction, so that other connections see either the old
// set or the new one. Rows of other computers stay.
Result EmbeddedProcedures::dtrInqueryInitialized(const QStringList &arguments)
{
    const QString empNum = arguments.at(0).trimmed();
    const QDate from = PunchDateFormat::parseDate(arguments.at(1));
    const QDate to = PunchDateFormat::parseDate(arguments.at(2));
    if (!from.isValid() || !to.isValid())
        return Result::failure(QStringLiteral("The period %1 - %2 is not of the form MM/dd/yyyy.")
                                   .arg(arguments.at(1), arguments.at(2)));

    QSqlQuery punches(m_db);
    QString error;
    // Pairing depends on this order, oldest first, with the id deciding within the same second.
    if (!run(punches, QStringLiteral("SELECT TransDate, TransType FROM tbcHandPunch WHERE empnum = ? "
                                     "AND TransDate >= ? AND TransDate <= ? ORDER BY TransDate, id"),
             {empNum, from.toString(PunchDateFormat::kStoredDate),
              to.toString(PunchDateFormat::kStoredDate) + QStringLiteral(" 23:59:59")},
             &error))
        return Result::failure(error);

    // Pair each TIME IN with the next TIME OUT; an unmatched punch makes a pair of its own.
    struct Pair
    {
        QDate day;
        QVariant in;
        QVariant out;
    };
    QList<Pair> pairs;
    // True exactly while the last pair has a TIME IN and still waits for its TIME OUT.
    bool open = false;
    while (punches.next()) {
        const QDateTime at = storedDateTime(punches.value(0));
        const QString time = at.time().toString(QStringLiteral("HH:mm:ss"));
        // IN 08:00, IN 13:00, OUT 17:00, OUT 18:00 become three pairs: 08:00 without an out, 13:00
        // to 17:00, and 18:00 without an in. A second IN simply starts a new pair and leaves the
        // earlier one unfinished.
        if (punches.value(1).toString() == QLatin1String("1")) {
            pairs.append({at.date(), time, QVariant()});
            open = true;
        } else if (open) {
            // Only the time is added, so the pair keeps the day of its TIME IN: in at 22:00 on the
            // 5th and out at 06:00 on the 6th is one row for the 5th.
            pairs.last().out = time;
            open = false;
        } else {
            pairs.append({at.date(), QVariant(), time});
        }
    }

    punches.finish(); // no read left open when the write transaction starts (see saveHandPunch)
    const DbStatus begun = beginWrite(m_db);
    if (!begun.ok())
        return {DbRecordSet(), begun};
    QSqlQuery clear(m_db);
    // Runs even when no pairs were found, so an empty period clears the rows of an earlier
    // request.
    if (!run(clear, QStringLiteral("DELETE FROM tbcDTRInquery WHERE empnum = ? AND ComputerName = ?"),
             {empNum, m_hostName}, &error)) {
        m_db.rollback();
        return Result::failure(error);
    }
    for (const Pair &pair : pairs) {
        QSqlQuery insert(m_db);
        if (!run(insert, QStringLiteral("INSERT INTO tbcDTRInquery (empnum, ComputerName, WorkDate, TimeIn, TimeOut) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                 {empNum, m_hostName, pair.day.toString(PunchDateFormat::kStoredDate), pair.in, pair.out}, &error)) {
            // Undoes the delete as well, so a failed insert does not leave a partial set behind.
            m_db.rollback();
            return Result::failure(error);
        }
    }
    if (!m_db.commit())
        return Result::failure(errorText(m_db.lastError()));
    return {DbRecordSet(), DbStatus::success()};
}

Result EmbeddedProcedures::dtrInquery(const QStringList &arguments)
{
    QSqlQuery q(m_db);
    QString error;
    // SQLite sorts NULL first, so a TIME OUT without a TIME IN comes before the other rows of its
    // day.
    if (!run(q, QStringLiteral("SELECT WorkDate, TimeIn, TimeOut FROM tbcDTRInquery "
                               "WHERE empnum = ? AND ComputerName = ? ORDER BY WorkDate, TimeIn"),
             {arguments.at(0).trimmed(), m_hostName}, &error))
        return Result::failure(error);
    DbRecordSet result({QStringLiteral("Date"), QStringLiteral("Day"), QStringLiteral("Time In"),
                        QStringLiteral("Time Out")},
                       {});
    // A fixed language keeps the day names independent of the computer's regional settings.
    const QLocale english(QLocale::English);
    while (q.next()) {
        const QDate day = QDate::fromString(q.value(0).toString(), PunchDateFormat::kStoredDate);
        // A missing time stays a null value instead of becoming an invalid QTime; column 1 is the
        // time in, column 2 the time out.
        auto time = [&](int column) {
            return q.isNull(column) ? QVariant() : QVariant(QTime::fromString(q.value(column).toString(), "HH:mm:ss"));
        };
        result.appendRow({day, english.dayName(day.dayOfWeek()), time(1), time(2)});
    }
    return {result, DbStatus::success()};
}
