/*
 * Shows a database's schema version, applies the pending steps, or writes them out as a SQL Server
 * script, and offers a version check for other commands. run() settles the arguments first, so
 * usage errors and the script are dealt with before a connection is opened. Both run() and
 * checkVersion() then go through openDatabase(), which reduces the embedded file and a server to
 * one Opened bundle. That bundle has to outlive the SchemaUpgrade built from it, because the
 * statement runner works on the session it owns. Failures end in failed(), which gives exit code
 * 1.
 */
#include "dtr-admin/SchemaCommands.h"

#include "database/embedded/EmbeddedConnection.h"
#include "database/schema/SchemaCheck.h"
#include "database/schema/SchemaHistory.h"
#include "database/schema/SchemaSteps.h"
#include "database/schema/SchemaUpgrade.h"
#include "database/schema/SqlServerUpgradeScript.h"
#include "database/server/ServerConnection.h"

#include <QTextStream>

namespace SchemaCommands {

const char kUsage[] = "  schema                        the schema version, its history and the steps pending\n"
                      "  upgrade                       apply the pending schema steps (back up first)\n"
                      "  upgrade --print-sql           with --server-kind sqlserver: write the T-SQL upgrade script\n"
                      "                                for sqlcmd (no server needed)\n";

namespace {

using Kind = DatabaseSettings::Kind;

int failed(QTextStream &err, const QString &message)
{
    err << "dtr-admin: " << message << Qt::endl;
    return 1;
}

// Pads to three digits so that the listed versions line up: 7 becomes "007", while 1234 keeps its
// four digits.
QString numbered(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// An open session on the database with what the schema commands need to run a step.
struct Opened
{
    // Stays null when opening failed, so status has to be tested before this is dereferenced.
    std::unique_ptr<DbSession> session;
    SchemaUpgrade::RunStatement run;
    QString appliedBy;
    DbStatus status;
};

Opened openDatabase(const DatabaseSettings &settings, const QString &hostName)
{
    Opened opened;
    if (settings.kind == Kind::Embedded) {
        auto file = EmbeddedConnection::open(settings.file, hostName);
        opened.status = file.status;
        if (!file.ok())
            return opened;
        // Built while file still owns the connection. The move below hands over the pointer only;
        // the connection object keeps its address.
        opened.run = SchemaUpgrade::throughQuery(*file.value);
        opened.appliedBy = SchemaUpgrade::localUser(hostName);
        opened.session = std::move(file.value);
        return opened;
    }
    auto server = ServerConnection::open(settings, settings.database, settings.user, settings.password, hostName);
    opened.status = server.status;
    if (!server.ok())
        return opened;
    // Taken before the move, which empties server.value. The lambda keeps this raw pointer, so run
    // must not be called once session is gone.
    ServerConnection *connection = server.value.get();
    opened.run = [connection](const QString &statement) { return connection->executeScript(statement); };
    opened.appliedBy = settings.user + QLatin1Char('@') + hostName;
    opened.session = std::move(server.value);
    return opened;
}

// Returns 0 whenever the report could be made, even with steps pending, so the exit code does not
// tell whether the schema is current.
int showSchema(Opened &opened, Kind kind, QTextStream &out, QTextStream &err)
{
    const DbResult<SchemaHistory> history = SchemaHistory::read(*opened.session, kind);
    if (!history.ok())
        return failed(err, history.status.description());
    const int newest = SchemaSteps::newestVersion();
    out << "schema version " << history.value.version << " (this program knows versions up to " << newest << ")"
        << Qt::endl;
    if (history.value.entries.isEmpty())
        out << "no schema history yet: the version was recognised from the tables (dtr-admin upgrade starts it)"
            << Qt::endl;
    for (const SchemaHistory::Entry &entry : history.value.entries)
        out << "  " << numbered(entry.version) << " " << entry.name << ": " << entry.description
            << (entry.additive ? " (additive)" : "") << ", " << entry.appliedAt << " by " << entry.appliedBy << Qt::endl;
    SchemaUpgrade upgrade(*opened.session, kind, opened.run, opened.appliedBy);
    const DbResult<QList<SchemaStep>> pending = upgrade.stepsAfter(history.value.version);
    if (!pending.ok())
        return failed(err, pending.status.description());
    if (pending.value.isEmpty())
        out << "no step pending" << Qt::endl;
    for (const SchemaStep &step : pending.value)
        out << "pending " << numbered(step.number) << " " << step.name << ": " << step.description
            << (step.additive ? " (additive)" : "") << Qt::endl;
    // The outcome is printed only for a database newer than this program. With newest at 5,
    // version 6 prints the description; version 4 does not, as the steps it lacks are listed
    // above. Neither changes the exit code.
    const DbStatus usable = SchemaCheck::check(*opened.session, kind, newest);
    if (!usable.ok() && history.value.version > newest)
        out << usable.description() << Qt::endl;
    return 0;
}

// Needs no session: the steps come from SchemaSteps::compiled, so this works without a server.
int printSqlServerScript(const QString &programVersion, QTextStream &out, QTextStream &err)
{
    const DbResult<QList<SchemaStep>> steps = SchemaSteps::compiled(Kind::SqlServer);
    if (!steps.ok())
        return failed(err, steps.status.description());
    out << SqlServerUpgradeScript::write(steps.value, programVersion);
    out.flush();
    return 0;
}

} // namespace

bool handles(const QStringList &args)
{
    return !args.isEmpty() && (args.first() == QLatin1String("schema") || args.first() == QLatin1String("upgrade"));
}

int run(const DatabaseSettings &settings, const QString &hostName, QStringList args, const QString &programVersion,
        QTextStream &out, QTextStream &err)
{
    // takeFirst needs a non-empty list, which holds when handles() has accepted the same args.
    const QString command = args.takeFirst();
    // Removes the flag wherever it stands, even repeated, so anything left in args is unknown:
    // "upgrade now" ends in 2, and so does "schema --print-sql".
    const bool printSql = args.removeAll(QStringLiteral("--print-sql")) > 0;
    if (!args.isEmpty() || (printSql && command != QLatin1String("upgrade")))
        return 2;
    if (printSql) {
        if (settings.kind != Kind::SqlServer)
            return failed(err, QStringLiteral("--print-sql writes the script for SQL Server (--server-kind sqlserver); "
                                              "dtr-admin upgrade applies the steps itself elsewhere."));
        return printSqlServerScript(programVersion, out, err);
    }
    // Only upgrade is refused here; "schema" on SQL Server goes on to openDatabase() and is
    // reported like the others.
    if (command == QLatin1String("upgrade") && settings.kind == Kind::SqlServer)
        return failed(err, QStringLiteral("A SQL Server database is upgraded with the script of dtr-admin upgrade "
                                          "--print-sql --server-kind sqlserver, run with sqlcmd."));
    Opened opened = openDatabase(settings, hostName);
    if (!opened.status.ok())
        return failed(err, opened.status.description());
    if (command == QLatin1String("schema"))
        return showSchema(opened, settings.kind, out, err);
    SchemaUpgrade upgrade(*opened.session, settings.kind, opened.run, opened.appliedBy);
    // Qt::endl flushes, so each message reaches the output as it is reported and stays there if
    // the upgrade fails afterwards.
    const DbResult<int> reached =
        upgrade.upgrade([&](const QString &message) { out << message << Qt::endl; });
    if (!reached.ok())
        return failed(err, reached.status.description());
    out << "schema version " << reached.value << Qt::endl;
    return 0;
}

// The session lasts for this call only and is closed when opened goes out of scope.
int checkVersion(const DatabaseSettings &settings, const QString &hostName, QTextStream &err)
{
    Opened opened = openDatabase(settings, hostName);
    if (!opened.status.ok())
        return failed(err, opened.status.description());
    const DbStatus usable = SchemaCheck::check(*opened.session, settings.kind);
    if (!usable.ok())
        return failed(err, usable.description());
    return 0;
}

} // namespace SchemaCommands
