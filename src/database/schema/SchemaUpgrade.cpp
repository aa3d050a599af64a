/*
 * Moves a database up to the last step in m_steps, using the history table as the record of where
 * it stands. upgrade() loops: each round locks, reads the history, lets ensureTable() fill in what
 * is missing, and applies the one step that follows the version read. completeNewDatabase() gets
 * there in a single pass and leaves the locking and the transaction to its caller. Both go through
 * apply(), which sends a step's statements through m_run and its history row through m_session, so
 * the two must act on the same connection for a rollback to undo both.
 */
#include "database/schema/SchemaUpgrade.h"

#include "database/DbSession.h"
#include "database/schema/SchemaSteps.h"

#include <algorithm>

namespace {

// The key of the PostgreSQL advisory lock that upgrades take (any fixed number; "DTRS").
constexpr qint64 kUpgradeLockKey = 0x44545253;

// The width of three is a minimum: 7 gives "007", while 1234 stays "1234".
QString numbered(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

} // namespace

// Steps that fail to read raise nothing here: the failure stays in m_steps, and each method that
// needs the steps returns it.
SchemaUpgrade::SchemaUpgrade(DbSession &session, DatabaseSettings::Kind kind, RunStatement runStatement, QString appliedBy)
    : m_session(session), m_kind(kind), m_run(std::move(runStatement)), m_appliedBy(std::move(appliedBy)),
      m_steps(SchemaSteps::compiled(kind))
{
}

void SchemaUpgrade::setSteps(QList<SchemaStep> steps)
{
    // The success status replaces the outcome of reading the built-in steps, so a failure there no
    // longer stops the upgrade.
    m_steps = {std::move(steps), DbStatus::success()};
}

SchemaUpgrade::RunStatement SchemaUpgrade::throughQuery(DbSession &session)
{
    // The returned function keeps a reference, so the session must outlive it.
    return [&session](const QString &statement) { return session.query(statement, {}).status; };
}

QString SchemaUpgrade::localUser(const QString &hostName)
{
    QString user = qEnvironmentVariable("USER");
    // An empty USER counts as unset; with LOGNAME empty too, the result is "?@" and the host name.
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    return (user.isEmpty() ? QStringLiteral("?") : user) + QLatin1Char('@') + hostName;
}

// Looks only at the list, never at the database. With steps 1 to 4, version 2 gives 3 and 4, and
// version 4 gives an empty list with success.
DbResult<QList<SchemaStep>> SchemaUpgrade::stepsAfter(int version) const
{
    using Result = DbResult<QList<SchemaStep>>;
    if (!m_steps.ok())
        return Result::failure(m_steps.status.description());
    QList<SchemaStep> after;
    for (const SchemaStep &step : m_steps.value)
        if (step.number > version)
            after << step;
    return {after, DbStatus::success()};
}

// Must run inside a transaction. There is no matching unlock: commit or rollback releases the
// lock.
DbStatus SchemaUpgrade::lock()
{
    switch (m_kind) {
    case DatabaseSettings::Kind::Embedded:
        return DbStatus::success(); // the transaction holds the file's write lock from its start
    case DatabaseSettings::Kind::PostgreSql:
        // Held to the end of the transaction; a second upgrade waits here, then reads the version anew.
        return m_session.query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kUpgradeLockKey}).status;
    case DatabaseSettings::Kind::SqlServer:
        break;
    }
    return DbStatus::failure(QStringLiteral("dtr-admin upgrades a SQL Server database through a script: "
                                            "dtr-admin upgrade --print-sql --server-kind sqlserver."));
}

// Works from the history read just before, under the same lock. At version 0 it adds no row,
// because step 1 is then still to run and writes its own.
DbStatus SchemaUpgrade::ensureTable(const SchemaHistory &history)
{
    if (!history.hasTable) {
        const DbStatus created = m_run(SchemaHistory::createTableStatement(m_kind));
        if (!created.ok())
            return created;
    }
    // A database made before the history: its schema is version 1 when it has RegisteredAt.
    if (history.entries.isEmpty() && history.version == 1)
        return record(1, QStringLiteral("base"), QStringLiteral("the PAYROLL schema as found before its history was kept"),
                      false);
    return DbStatus::success();
}

DbStatus SchemaUpgrade::record(int version, const QString &name, const QString &description, bool additive)
{
    // The values are bound in the order of the placeholders in insertStatement(), so the two must
    // change together.
    return m_session.query(SchemaHistory::insertStatement(), {version, name, description, additive ? 1 : 0, m_appliedBy})
        .status;
}

// Stops at the first failure and undoes nothing itself: the caller must pass the failure on so
// that the transaction rolls back. The history row comes last, so the version moves only after
// every statement has run.
DbStatus SchemaUpgrade::apply(const SchemaStep &step)
{
    for (const QString &statement : step.statements) {
        const DbStatus ran = m_run(statement);
        if (!ran.ok())
            return DbStatus::failure(QStringLiteral("Step %1 (%2) failed: %3")
                                         .arg(numbered(step.number), step.name, ran.description()));
    }
    const DbStatus recorded = record(step.number, step.name, step.description, step.additive);
    if (!recorded.ok())
        return DbStatus::failure(QStringLiteral("Step %1 (%2) could not be recorded: %3")
                                     .arg(numbered(step.number), step.name, recorded.description()));
    return DbStatus::success();
}

// From version 1 with steps up to 3, the first round applies 2, the second applies 3, and the
// third finds no step 4 and returns 3.
DbResult<int> SchemaUpgrade::upgrade(const Progress &progress)
{
    if (!m_steps.ok())
        return DbResult<int>::failure(m_steps.status.description());
    // A value still below zero after a failure means that no history was read, so the message then
    // names no version.
    int version = -1; // as last read under the lock
    for (;;) {
        bool finished = false;
        // The lambda changes this method's locals, which works because the transaction ends before
        // the call returns. With a DeadlineSession it runs on that session's thread, and so does
        // progress.
        const DbStatus status = m_session.inTransaction([&]() -> DbStatus {
            const DbStatus locked = lock();
            if (!locked.ok())
                return locked;
            const DbResult<SchemaHistory> history = SchemaHistory::read(m_session, m_kind);
            if (!history.ok())
                return history.status;
            version = history.value.version;
            const DbStatus table = ensureTable(history.value);
            if (!table.ok())
                return table;
            // Only the number directly after the version counts, so no step can be jumped over.
            const SchemaStep *next = nullptr;
            for (const SchemaStep &step : m_steps.value)
                if (step.number == version + 1)
                    next = &step;
            if (!next) {
                finished = true; // newest, or newer than this program: nothing to do
                // Success commits the transaction, which keeps a table or base row that
                // ensureTable() has just written even though no step ran.
                return DbStatus::success();
            }
            const DbStatus applied = apply(*next);
            if (applied.ok() && progress)
                progress(QStringLiteral("step %1 (%2) applied: version %3").arg(numbered(next->number), next->name).arg(next->number));
            return applied;
        });
        if (!status.ok()) {
            if (version < 0)
                return DbResult<int>::failure(status.description());
            return DbResult<int>::failure(
                QStringLiteral("%1\nThe database stays at schema version %2.").arg(status.description()).arg(version));
        }
        if (finished)
            return {version, DbStatus::success()};
    }
}

DbStatus SchemaUpgrade::completeNewDatabase()
{
    if (!m_steps.ok())
        return m_steps.status;
    const DbResult<SchemaHistory> history = SchemaHistory::read(m_session, m_kind);
    if (!history.ok())
        return history.status;
    if (!history.value.hasTable) {
        const DbStatus created = m_run(SchemaHistory::createTableStatement(m_kind));
        if (!created.ok())
            return created;
    }
    // A history that already has rows gets no second base row.
    if (history.value.entries.isEmpty()) {
        const DbStatus base = record(1, QStringLiteral("base"), QStringLiteral("the PAYROLL schema"), false);
        if (!base.ok())
            return base;
    }
    for (const SchemaStep &step : m_steps.value) {
        // The floor of 1 keeps step 1 from running on top of the base schema: with version 0 read
        // and steps 1 to 3, only 2 and 3 run.
        if (step.number <= std::max(1, history.value.version))
            continue;
        const DbStatus applied = apply(step);
        if (!applied.ok())
            return applied;
    }
    return DbStatus::success();
}
