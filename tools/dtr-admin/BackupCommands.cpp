/*
 * Backs up or restores the payroll database. On an embedded file the work is done here through
 * EmbeddedBackup and followed by a row count of the result; for a server only a command line or
 * SQL statement is printed, for someone to run. The quoting helpers make each name and path safe
 * to paste into that text. Both run functions take any first word other than "backup" as a
 * restore, so callers ask handles() first.
 */
#include "dtr-admin/BackupCommands.h"

#include "database/embedded/EmbeddedBackup.h"
#include "database/embedded/EmbeddedConnection.h"

#include <QTextStream>

namespace BackupCommands {

const char kUsage[] =
    "  backup FILE                   write a consistent copy of the database to the new FILE while kiosks\n"
    "                                run (on a server: print the server tool's command to use)\n"
    "  restore FILE                  put the backup FILE's content into the live database; kiosks keep\n"
    "                                running and see it (on a server: print the command to use)\n";

namespace {

// One word for a POSIX shell, whatever it holds.
QString shellWord(const QString &text)
{
    // Inside single quotes a shell gives no character a meaning except the quote itself, so each
    // one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A T-SQL Unicode string literal, in which an apostrophe is written twice: it's.bak becomes
// N'it''s.bak'.
QString sqlServerText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return QStringLiteral("N'%1'").arg(quoted);
}

// A bracketed T-SQL identifier. Only the closing bracket would end it early, so only that one is
// doubled: a]b becomes [a]]b].
QString sqlServerName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1String("]"), QLatin1String("]]"));
    return QStringLiteral("[%1]").arg(quoted);
}

// How many rows the main tables of a PAYROLL file hold, for the site to see what it got.
QString contentOf(const QString &path, const QString &hostName)
{
    // Failures here give an empty string and no message: the backup or restore has already
    // succeeded, and the caller just leaves the counts out.
    auto opened = EmbeddedConnection::open(path, hostName);
    if (!opened.ok())
        return QString();
    // Four scalar subqueries make one row of four columns, read below as row 0, columns 0 to 3.
    const auto counted = opened.value->query(
        QStringLiteral("SELECT (SELECT count(*) FROM tbcHandPunch), (SELECT count(*) FROM tbpMaster), "
                       "(SELECT count(*) FROM tbcMaster), (SELECT count(*) FROM tbcFingerPrint)"),
        {});
    if (!counted.ok())
        return QString();
    return QStringLiteral("%1 punches, %2 + %3 employees, %4 finger rows")
        .arg(counted.value.value(0, 0).toLongLong())
        .arg(counted.value.value(0, 1).toLongLong())
        .arg(counted.value.value(0, 2).toLongLong())
        .arg(counted.value.value(0, 3).toLongLong());
}

// Variable assignments to put before a PostgreSQL command. Each ends in a space, so the command
// name can follow directly.
QString postgresEnvironment(const DatabaseSettings &settings)
{
    // As the kiosk reaches the server: the same TLS check.
    QString environment;
    switch (settings.tls) {
    case DatabaseSettings::Tls::Verify: environment = QStringLiteral("PGSSLMODE=verify-full "); break;
    case DatabaseSettings::Tls::Require: environment = QStringLiteral("PGSSLMODE=require "); break;
    case DatabaseSettings::Tls::Off: environment = QStringLiteral("PGSSLMODE=disable "); break;
    }
    if (!settings.caFile.isEmpty())
        environment += QStringLiteral("PGSSLROOTCERT=%1 ").arg(shellWord(settings.caFile));
    return environment;
}

// The connection options shared by pg_dump and pg_restore. A port of 0 or less means unset and
// becomes PostgreSQL's usual one: server db1, port 0 and user payroll give --host='db1'
// --port=5432 --username='payroll'.
QString postgresConnection(const DatabaseSettings &settings)
{
    return QStringLiteral("--host=%1 --port=%2 --username=%3")
        .arg(shellWord(settings.server))
        .arg(settings.port > 0 ? settings.port : 5432)
        .arg(shellWord(settings.user));
}

} // namespace

bool handles(const QStringList &args)
{
    return !args.isEmpty() && (args.first() == QLatin1String("backup") || args.first() == QLatin1String("restore"));
}

int runOnFile(const QString &path, const QString &hostName, const QStringList &args, QTextStream &out,
              QTextStream &err)
{
    if (args.size() != 2)
        return 2;
    const QString file = args.at(1);
    // Opened for both commands: it is the source of a backup and the target of a restore.
    auto live = EmbeddedConnection::open(path, hostName);
    if (!live.ok()) {
        err << "dtr-admin: " << live.status.description() << Qt::endl;
        return 1;
    }
    const bool backup = args.first() == QLatin1String("backup");
    const DbStatus status = backup ? EmbeddedBackup::copyTo(*live.value, file)
                                   : EmbeddedBackup::restoreFrom(*live.value, file);
    if (!status.ok()) {
        err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    // Counts the side that was just written: the new copy after a backup, the live database after
    // a restore.
    const QString content = contentOf(backup ? file : path, hostName);
    if (backup)
        out << "Backup written to " << file;
    else
        out << file << " restored into " << path;
    if (!content.isEmpty())
        out << " (" << content << ")";
    out << Qt::endl;
    return 0;
}

// Runs nothing and opens no connection, so 0 means only that the text was printed. Any kind other
// than PostgreSql gets the SQL Server text.
int runOnServer(const DatabaseSettings &settings, const QStringList &args, QTextStream &out)
{
    if (args.size() != 2)
        return 2;
    const QString file = args.at(1);
    const bool backup = args.first() == QLatin1String("backup");
    if (settings.kind == DatabaseSettings::Kind::PostgreSql) {
        out << "On a PostgreSQL server, use PostgreSQL's own tools as a login that may read (restore: own)\n"
               "every table. The password comes from ~/.pgpass (mode 0600) or the file PGPASSFILE names,\n"
               "never from the command line.\n";
        // pg_restore reads the custom format that pg_dump is told to write here, so the two
        // commands belong together. On restore, --clean drops the existing objects first, and
        // --single-transaction undoes that too if a later statement fails.
        if (backup)
            out << postgresEnvironment(settings) << "pg_dump " << postgresConnection(settings)
                << " --format=custom --file=" << shellWord(file) << ' ' << shellWord(settings.database) << '\n';
        else
            out << postgresEnvironment(settings) << "pg_restore " << postgresConnection(settings)
                << " --dbname=" << shellWord(settings.database)
                << " --clean --if-exists --single-transaction --exit-on-error " << shellWord(file) << '\n';
        return 0;
    }
    out << "On SQL Server, its administrator runs on the server (FILE is a path on the server):\n";
    // COPY_ONLY keeps this backup out of the server's own backup sequence, so later differential
    // backups do not depend on it. REPLACE in the restore lets it overwrite the existing database.
    if (backup)
        out << "BACKUP DATABASE " << sqlServerName(settings.database) << " TO DISK = " << sqlServerText(file)
            << " WITH COPY_ONLY, CHECKSUM;\n";
    else
        out << "RESTORE DATABASE " << sqlServerName(settings.database) << " FROM DISK = " << sqlServerText(file)
            << " WITH REPLACE, CHECKSUM;   -- with every kiosk stopped\n";
    return 0;
}

} // namespace BackupCommands
