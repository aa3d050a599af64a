/*
 * Finds out which schema version a database has, and supplies the statements that create and fill
 * its history table. Reading prefers the rows of tbcSchemaHistory and accepts them only as an
 * unbroken run from version 1. Without rows it falls back on the tables and columns present. The
 * backends differ in how their catalogues are asked, so the lookups choose their SQL by kind and
 * reduce the answer to a yes or no.
 */
#include "database/schema/SchemaHistory.h"

#include "database/DbSession.h"

namespace {

using Kind = DatabaseSettings::Kind;

// Names as every backend stores them: PostgreSQL folds unquoted names to lower case.
DbResult<bool> tableExists(DbSession &session, Kind kind, const QString &table)
{
    QString text;
    switch (kind) {
    // SQLite keeps a table name as it was typed at creation, hence the lower() on both sides.
    case Kind::Embedded:
        text = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
        break;
    case Kind::PostgreSql:
        // The catalogue itself: information_schema shows only the tables this login has rights on.
        text = QStringLiteral("SELECT CASE WHEN to_regclass(lower(CAST(? AS text))) IS NULL THEN 0 ELSE 1 END");
        break;
    case Kind::SqlServer:
        text = QStringLiteral("SELECT count(*) FROM sys.tables WHERE name = ?");
        break;
    }
    // Each variant yields one row with one number, 0 when the table is absent, so the test below
    // serves all backends.
    const DbResult<DbRecordSet> rows = session.query(text, {table});
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    return {rows.value.value(0, 0).toInt() > 0, DbStatus::success()};
}

// Tells version 1 from version 0 when there are no history rows. It is asked only after
// tbcFingerPrint is known to exist.
DbResult<bool> registrationDateExists(DbSession &session, Kind kind)
{
    QString text;
    switch (kind) {
    case Kind::Embedded:
        text = QStringLiteral("SELECT count(*) FROM pragma_table_info('tbcFingerPrint') WHERE lower(name) = 'registeredat'");
        break;
    // PostgreSQL keeps a dropped column's entry in pg_attribute and marks it, so dropped ones must
    // be left out. Names are compared in lower case because unquoted names are folded.
    case Kind::PostgreSql:
        text = QStringLiteral("SELECT count(*) FROM pg_attribute WHERE attrelid = to_regclass('tbcfingerprint') "
                              "AND attname = 'registeredat' AND NOT attisdropped");
        break;
    case Kind::SqlServer:
        text = QStringLiteral("SELECT count(*) FROM sys.columns WHERE object_id = OBJECT_ID('tbcFingerPrint') "
                              "AND name = 'RegisteredAt'");
        break;
    }
    const DbResult<DbRecordSet> rows = session.query(text, {});
    if (!rows.ok())
        return DbResult<bool>::failure(rows.status.description());
    return {rows.value.value(0, 0).toInt() > 0, DbStatus::success()};
}

} // namespace

// Works in two stages: history rows, if there are any, settle the version alone; otherwise the two
// core tables must exist and the RegisteredAt column decides. A failed query ends the read at
// once, so a database error is not mistaken for a missing table.
DbResult<SchemaHistory> SchemaHistory::read(DbSession &session, Kind kind)
{
    using Result = DbResult<SchemaHistory>;
    SchemaHistory history;
    const DbResult<bool> hasTable = tableExists(session, kind, QStringLiteral("tbcSchemaHistory"));
    if (!hasTable.ok())
        return Result::failure(hasTable.status.description());
    if (hasTable.value) {
        // The order matters: the gap check compares each row with its position, and the last row
        // is taken as the newest version.
        const DbResult<DbRecordSet> rows = session.query(
            QStringLiteral("SELECT Version, Name, Description, Additive, AppliedAt, AppliedBy FROM tbcSchemaHistory "
                           "ORDER BY Version"),
            {});
        if (!rows.ok())
            return Result::failure(rows.status.description());
        for (int row = 0; row < rows.value.rowCount(); ++row) {
            Entry entry;
            entry.version = rows.value.value(row, 0).toInt();
            entry.name = rows.value.value(row, 1).toString();
            entry.description = rows.value.value(row, 2).toString();
            // Kept as a number on every backend; any value but 0 counts as additive.
            entry.additive = rows.value.value(row, 3).toInt() != 0;
            entry.appliedAt = rows.value.value(row, 4).toString();
            entry.appliedBy = rows.value.value(row, 5).toString();
            history.entries << entry;
        }
    }
    history.hasTable = hasTable.value;
    if (!history.entries.isEmpty()) {
        for (qsizetype i = 0; i < history.entries.size(); ++i) {
            // Row i must hold version i + 1. With versions 1, 2, 4 the row at i = 2 holds 4
            // instead of 3, so version 3 is reported missing below version 4. A history that
            // starts at 2 fails at its first row.
            if (history.entries.at(i).version != int(i) + 1)
                return Result::failure(
                    QStringLiteral("The schema history of this PAYROLL database has a gap: version %1 is missing "
                                   "below version %2. It was changed outside dtr-admin upgrade; restore the backup "
                                   "taken before that change.")
                        .arg(i + 1)
                        .arg(history.entries.at(i).version));
        }
        // With no gaps, the last version also equals the number of rows.
        history.version = history.entries.last().version;
        return {history, DbStatus::success()};
    }
    // Made before the history existed (or an empty history table): the columns tell.
    const DbResult<bool> hasFingers = tableExists(session, kind, QStringLiteral("tbcFingerPrint"));
    if (!hasFingers.ok())
        return Result::failure(hasFingers.status.description());
    const DbResult<bool> hasPunches = tableExists(session, kind, QStringLiteral("tbcHandPunch"));
    if (!hasPunches.ok())
        return Result::failure(hasPunches.status.description());
    // One missing table is enough to refuse: both are needed.
    if (!hasFingers.value || !hasPunches.value)
        return Result::failure(QStringLiteral("This is not a PAYROLL database: it has no tbcHandPunch and "
                                              "tbcFingerPrint tables."));
    const DbResult<bool> dated = registrationDateExists(session, kind);
    if (!dated.ok())
        return Result::failure(dated.status.description());
    // Here entries is empty, yet hasTable may be true, when the history table exists without rows.
    // Callers that need to create the table must look at hasTable, not at entries.
    history.version = dated.value ? 1 : 0;
    return {history, DbStatus::success()};
}

// The column names are the same on all backends, so the SELECT in read() and insertStatement()
// need no variants. Each backend fills AppliedAt by its own default.
QString SchemaHistory::createTableStatement(Kind kind)
{
    switch (kind) {
    case Kind::Embedded:
        // SQLite has no logins, so AppliedBy has no default here and must be given; the server
        // variants can fall back on the session's login.
        return QStringLiteral("CREATE TABLE tbcSchemaHistory ("
                              " Version INTEGER PRIMARY KEY NOT NULL,"
                              " Name TEXT NOT NULL,"
                              " Description TEXT NOT NULL,"
                              " Additive INTEGER NOT NULL,"
                              " AppliedAt TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),"
                              " AppliedBy TEXT NOT NULL)");
    case Kind::PostgreSql:
        return QStringLiteral("CREATE TABLE tbcSchemaHistory ("
                              " Version integer PRIMARY KEY,"
                              " Name text NOT NULL,"
                              " Description text NOT NULL,"
                              " Additive smallint NOT NULL,"
                              " AppliedAt timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),"
                              " AppliedBy text NOT NULL DEFAULT session_user)");
    case Kind::SqlServer:
        return QStringLiteral("CREATE TABLE tbcSchemaHistory ("
                              " Version int NOT NULL PRIMARY KEY,"
                              " Name nvarchar(100) NOT NULL,"
                              " Description nvarchar(400) NOT NULL,"
                              " Additive smallint NOT NULL,"
                              " AppliedAt datetime2(0) NOT NULL DEFAULT SYSDATETIME(),"
                              " AppliedBy nvarchar(128) NOT NULL DEFAULT SUSER_SNAME())");
    }
    // Reached only by a value outside the enumeration; the result is then a null string.
    return {};
}

// AppliedAt is left out so that the column default stamps it. Version is the primary key, so
// recording the same version twice fails.
QString SchemaHistory::insertStatement()
{
    return QStringLiteral("INSERT INTO tbcSchemaHistory (Version, Name, Description, Additive, AppliedBy) "
                          "VALUES (?, ?, ?, ?, ?)");
}
