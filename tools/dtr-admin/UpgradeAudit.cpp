/*
 * Writes one audit entry for each schema step into tbcAuditEntry over the session it is given.
 * After a step, afterStep asks the catalogue whether that table exists; if not, the step waits in
 * memory, and the first later call that finds the table writes the waiting steps and then its own.
 * One object must therefore serve the whole run.
 */
#include "dtr-admin/UpgradeAudit.h"

#include "database/DbSession.h"
#include "database/admin/SqlPayrollAdministration.h"

#include <QJsonDocument>
#include <QJsonObject>

UpgradeAudit::UpgradeAudit(DbSession &session, DatabaseSettings::Kind kind, QString computer)
    : m_session(session), m_kind(kind), m_computer(std::move(computer))
{
}

DbResult<bool> UpgradeAudit::trailExists()
{
    // Asked of the catalogue: a failed statement would end the step's transaction on PostgreSQL.
    const auto found = m_session.query(
        m_kind == DatabaseSettings::Kind::Embedded
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'tbcauditentry'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE lower(table_name) = 'tbcauditentry'"),
        {});
    if (!found.ok())
        return DbResult<bool>::failure(found.status.description());
    return {found.value.value(0, 0).toInt() > 0, DbStatus::success()};
}

DbStatus UpgradeAudit::write(const SchemaStep &step)
{
    const QString after = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("step"), step.number},
                                  {QStringLiteral("name"), step.name},
                                  {QStringLiteral("description"), step.description}})
            .toJson(QJsonDocument::Compact));
    // Zero-filled to three digits, so step 7 becomes "step 007" and the keys sort as text in step
    // order.
    const QString key = QStringLiteral("step %1").arg(step.number, 3, 10, QLatin1Char('0'));
    if (m_kind != DatabaseSettings::Kind::Embedded) // the server fills in its login
        return m_session
            .query(QStringLiteral("INSERT INTO tbcAuditEntry (Computer, Action, RecordKey, AfterValues) "
                                  "VALUES (?, 'upgrade', ?, ?)"),
                   {m_computer, key, after})
            .status;
    // The embedded file has no server login to fill in EntryBy, so the name comes from
    // currentUser; without one, no entry is written.
    SqlPayrollAdministration admin(m_session, m_kind);
    const auto who = admin.currentUser();
    if (!who.ok())
        return who.status;
    return m_session
        .query(QStringLiteral("INSERT INTO tbcAuditEntry (EntryBy, Computer, Action, RecordKey, AfterValues) "
                              "VALUES (?, ?, 'upgrade', ?, ?)"),
               {who.value, m_computer, key, after})
        .status;
}

DbStatus UpgradeAudit::afterStep(const SchemaStep &step)
{
    const auto exists = trailExists();
    if (!exists.ok())
        return exists.status;
    // Success here lets the upgrade go on to the step that creates the table.
    if (!exists.value) {
        m_unrecorded << step;
        return DbStatus::success();
    }
    // A copy, oldest first: m_unrecorded keeps its steps until every insert has succeeded.
    QList<SchemaStep> steps = m_unrecorded;
    steps << step;
    for (const SchemaStep &s : steps) {
        const DbStatus written = write(s);
        if (!written.ok())
            return DbStatus::failure(
                QStringLiteral("The audit entry could not be written, so the step was not applied: %1")
                    .arg(written.description()));
    }
    m_unrecorded.clear();
    return DbStatus::success();
}
