// The audit trail, tbcAuditEntry: one entry for every change made through the office programs,
// written inside that change's own transaction so that a change without its entry cannot be
// committed. Entries are only ever added: the servers' office roles may not change or remove
// them, and the file refuses it by triggers.
#include "database/admin/SqlPayrollAdministration.h"

#include "database/DbSession.h"
#include "database/admin/AdminSqlValues.h"
#include "database/admin/MissingRight.h"

#include <QJsonDocument>

#include <pwd.h>
#include <unistd.h>

namespace {

using AdminSqlValues::naiveTime;
using AdminSqlValues::textOf;

// Gives an audit column's value: compact JSON text, or a typed NULL when there is nothing to tell,
// such as the values before an insert.
QVariant jsonText(const QJsonObject &values)
{
    if (values.isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// The account this program runs as, from the system's user database rather than the
// environment, which the caller sets at will.
QString operatingSystemUser()
{
    // The effective user id decides, so a set-uid program is recorded under the account whose
    // rights it uses. An id without an entry in the user database is recorded by number, for
    // example "uid 1000".
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("uid %1").arg(geteuid());
}

} // namespace

DbResult<QString> SqlPayrollAdministration::currentUser()
{
    // The embedded file has no login to ask for, so the name set with setFileUserName counts first
    // and the operating-system account stands in while that is empty.
    if (m_kind == DatabaseSettings::Kind::Embedded)
        return {m_fileUserName.isEmpty() ? operatingSystemUser() : m_fileUserName, DbStatus::success()};
    // The login the server knows this session by (not a role it may have switched to).
    const auto result = m_session.query(m_kind == DatabaseSettings::Kind::SqlServer
                                            ? QStringLiteral("SELECT SUSER_SNAME()")
                                            : QStringLiteral("SELECT session_user"),
                                        {});
    if (!result.ok())
        return DbResult<QString>::failure(result.status.description());
    return {textOf(result.value.value(0, 0)), DbStatus::success()};
}

// Table, column names and marks are pasted into the command text, so callers must pass constants
// of the program; only the values are bound. The three lists must run in step, one mark and one
// value for each column. They are taken by value because the name column may be appended below.
DbResult<qint64> SqlPayrollAdministration::insertReturningId(const QString &table, QStringList columns,
                                                             QStringList marks, QVariantList values,
                                                             const QString &whoColumn, const QString &idColumn)
{
    if (m_kind == DatabaseSettings::Kind::Embedded) {
        const auto who = currentUser();
        if (!who.ok())
            return DbResult<qint64>::failure(who.status.description());
        columns << whoColumn;
        marks << QStringLiteral("?");
        values << who.value;
    }
    // SQL Server returns the new id through an OUTPUT clause in front of VALUES, while PostgreSQL
    // and SQLite use RETURNING at the end; hence %4 stands before %3 in the first text. Both are
    // run as a query, since the id comes back as a row.
    const QString command =
        m_kind == DatabaseSettings::Kind::SqlServer
            ? QStringLiteral("INSERT INTO %1 (%2) OUTPUT INSERTED.%4 VALUES (%3)")
                  .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), idColumn)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), idColumn);
    const auto inserted = m_session.query(command, values);
    if (!inserted.ok())
        return DbResult<qint64>::failure(inserted.status.description());
    return {inserted.value.value(0, 0).toLongLong(), DbStatus::success()};
}

// Opens no transaction of its own: the caller must be inside one and must pass a failure on, or
// the change would be committed without its entry.
DbStatus SqlPayrollAdministration::writeAudit(const QString &action, const QString &recordKey, const QString &empNum,
                                              const QJsonObject &before, const QJsonObject &after)
{
    // Six columns match the six marks; EntryBy is not listed because insertReturningId adds it on
    // the file and the server's column default fills it.
    const auto written = insertReturningId(
        QStringLiteral("tbcAuditEntry"),
        {QStringLiteral("Computer"), QStringLiteral("Action"), QStringLiteral("RecordKey"), QStringLiteral("empnum"),
         QStringLiteral("BeforeValues"), QStringLiteral("AfterValues")},
        QStringList(6, QStringLiteral("?")),
        {m_computer, action, recordKey,
         empNum.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(empNum.trimmed()),
         jsonText(before), jsonText(after)},
        QStringLiteral("EntryBy"));
    // The server's text is carried inside the new message, so explain still recognises a missing
    // right. The result then begins with "This login may not", and an outer explain naming another
    // role leaves it alone.
    if (!written.ok())
        return MissingRight::explain(
            DbStatus::failure(QStringLiteral("The audit entry could not be written, so nothing was changed: %1")
                                  .arg(written.status.description())),
            QStringLiteral("add to the audit trail"), QStringLiteral("clerk"));
    return DbStatus::success();
}

DbStatus SqlPayrollAdministration::recordAudit(const QString &action, const QString &recordKey, const QString &empNum,
                                               const QJsonObject &before, const QJsonObject &after)
{
    if (action.trimmed().isEmpty() || recordKey.trimmed().isEmpty())
        return DbStatus::failure(QStringLiteral("An audit entry needs an action and a record."));
    // There is no change to join here, so the entry gets a transaction of its own.
    return m_session.inTransaction([&] { return writeAudit(action, recordKey, empNum, before, after); });
}

DbResult<QList<AuditEntry>> SqlPayrollAdministration::auditEntries(const AuditFilter &filter)
{
    if (filter.from.isValid() && filter.to.isValid() && filter.to < filter.from)
        return DbResult<QList<AuditEntry>>::failure(QStringLiteral("The period ends (%1) before it starts (%2).")
                                                         .arg(filter.to.toString(Qt::ISODate),
                                                              filter.from.toString(Qt::ISODate)));
    QString command = QStringLiteral("SELECT id, EntryAt, EntryBy, Computer, Action, RecordKey, empnum, BeforeValues, "
                                     "AfterValues FROM tbcAuditEntry WHERE 1 = 1");
    // Marks are positional, so each value must be appended together with its condition and in the
    // same order.
    QVariantList values;
    if (filter.from.isValid()) {
        command += QStringLiteral(" AND EntryAt >= %1").arg(timeParameter());
        values << AdminSqlValues::timeText(filter.from.startOfDay(Qt::UTC));
    }
    // The bound is the start of the following day, exclusive: with to at 2024-03-31 the entries
    // before 2024-04-01 00:00:00 match, including one at 23:59:59 on the last day.
    if (filter.to.isValid()) {
        command += QStringLiteral(" AND EntryAt < %1").arg(timeParameter());
        values << AdminSqlValues::timeText(filter.to.addDays(1).startOfDay(Qt::UTC));
    }
    if (!filter.empNum.trimmed().isEmpty()) {
        command += QStringLiteral(" AND empnum = ?");
        values << filter.empNum.trimmed();
    }
    if (!filter.who.trimmed().isEmpty()) {
        command += QStringLiteral(" AND EntryBy = ?");
        values << filter.who.trimmed();
    }
    // A limit of 0 or less still asks for one row.
    command += QStringLiteral(" ORDER BY id") + firstRows(qMax(1, filter.limit));
    const auto result = m_session.query(command, values);
    if (!result.ok())
        return DbResult<QList<AuditEntry>>::failure(
            MissingRight::explain(result.status, QStringLiteral("read the audit trail"), QStringLiteral("auditor"))
                .description());
    QList<AuditEntry> entries;
    entries.reserve(result.value.rowCount());
    // The fields are filled by position, so the SELECT's column order and AuditEntry's member
    // order must change together.
    for (const QVariantList &row : result.value.rows())
        entries << AuditEntry{row.value(0).toLongLong(), naiveTime(row.value(1)), textOf(row.value(2)),
                              textOf(row.value(3)),      textOf(row.value(4)),    textOf(row.value(5)),
                              textOf(row.value(6)),      textOf(row.value(7)),    textOf(row.value(8))};
    return {entries, DbStatus::success()};
}
