#include "database/server/ServerConnection.h"

#include "database/FreedMemoryWipe.h"
#include "database/SecretMemory.h"
#include "database/server/OdbcConnectionString.h"
#include "database/server/OdbcDriverLog.h"
#include "database/server/OpenTransactionRollback.h"
#include "database/server/PostgreSqlPasswordCheck.h"
#include "database/server/ServerComputerName.h"
#include "database/server/ServerConnectionLoss.h"
#include "database/server/ServerErrorText.h"
#include "database/server/ServerHostList.h"
#include "database/server/SqlServerArguments.h"
#include "database/server/SqlServerTimeValues.h"
#include "database/SqlResultReader.h"

#include <QAtomicInt>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("dtr-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError &error)
{
    return ServerErrorText::fromError(error);
}

// Qt sets no statement timeout of its own: the driver's statement handle gets
// one between prepare and execute, so that a server that stops answering ends
// the call with an error instead of freezing the kiosk.
void setQueryTimeout(const QSqlQuery &query, int seconds)
{
    const QSqlResult *result = query.result();
    if (!result || seconds <= 0)
        return;
    const QVariant handle = result->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(SQLHANDLE)))
        return;
    SQLHANDLE statement = *static_cast<const SQLHANDLE *>(handle.constData());
    if (statement)
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Without TLS the password would travel in the clear if a server asked for it so: every server of
// the list that answers is asked first how it wants the password (libpq signs on to each it tries,
// a standby included). One that cannot be reached is left to the driver, which skips it too.
DbStatus everyServerAsksSafely(const DatabaseSettings &settings, const QString &database, const QString &user,
                               int timeoutMs)
{
    const DbResult<ServerHostList> servers = ServerHostList::parse(
        settings.server, settings.port > 0 ? settings.port : OdbcConnectionString::defaultPort(settings.kind));
    if (!servers.ok())
        return servers.status;
    QStringList unreachable;
    for (qsizetype i = 0; i < servers.value.hosts.size(); ++i) {
        bool down = false;
        const DbStatus asked = PostgreSqlPasswordCheck::serverAsksSafely(servers.value.hosts.at(i), servers.value.ports.at(i),
                                                                         user, database, timeoutMs, &down);
        if (down)
            unreachable << asked.description();
        else if (!asked.ok())
            return asked;
    }
    if (unreachable.size() == servers.value.hosts.size())
        return DbStatus::failure(unreachable.join(QLatin1Char('\n')));
    return DbStatus::success();
}

} // namespace

ServerConnection::ServerConnection(QString connectionName, DatabaseSettings::Kind kind, Timeouts timeouts)
    : m_connectionName(std::move(connectionName)), m_kind(kind), m_timeouts(timeouts)
{
}

ServerConnection::~ServerConnection()
{
    m_prepared.clear();
    const FreedMemoryWipe wipe; // the drivers free their copies of the password as they close
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

DbResult<std::unique_ptr<ServerConnection>> ServerConnection::open(const DatabaseSettings &settings,
                                                                   const QString &database, const QString &user,
                                                                   const QString &password, const QString &hostName)
{
    return open(settings, database, user, password, hostName, Timeouts{});
}

DbResult<std::unique_ptr<ServerConnection>> ServerConnection::open(const DatabaseSettings &settings,
                                                                   const QString &database, const QString &user,
                                                                   const QString &password, const QString &hostName,
                                                                   Timeouts timeouts)
{
    using Result = DbResult<std::unique_ptr<ServerConnection>>;
    if (settings.kind == DatabaseSettings::Kind::Embedded)
        return Result::failure(QStringLiteral("The embedded database is not a server."));
    if (settings.server.trimmed().isEmpty())
        return Result::failure(QStringLiteral("No database server is set."));
    if (settings.kind == DatabaseSettings::Kind::SqlServer && settings.server.contains(QLatin1Char(',')))
        return openFirstOf(settings, database, user, password, hostName, timeouts);
    // Every copy of the password that the drivers make and free while signing on is overwritten.
    const FreedMemoryWipe wipe;
    DbResult<QString> connectionString = OdbcConnectionString::build(settings, database, user, password, hostName);
    if (!connectionString.ok())
        return Result::failure(connectionString.status.description());
    if (settings.kind == DatabaseSettings::Kind::PostgreSql && settings.tls == DatabaseSettings::Tls::Off) {
        const DbStatus asked = everyServerAsksSafely(settings, database, user, timeouts.loginSeconds * 1000);
        if (!asked.ok())
            return Result::failure(asked.description());
    }

    // No driver log file per process in /tmp (psqlODBC's, with Debian's driver settings).
    static const bool driverLogChecked = [] {
        const QString kept = OdbcDriverLog::keepOutOfTmp();
        if (!kept.isEmpty())
            qWarning().noquote() << "The ODBC drivers keep the system's log settings:" << kept;
        return true;
    }();
    (void)driverLogChecked;

    const QString name = nextConnectionName();
    std::unique_ptr<ServerConnection> connection(new ServerConnection(name, settings.kind, timeouts));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid())
        return Result::failure(QStringLiteral("Qt's ODBC driver (QODBC) is not installed."));
    db.setDatabaseName(connectionString.value);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeouts.loginSeconds));
    const bool opened = db.open();
    FreedMemoryWipe::wipeStackBelow();
    db.setDatabaseName(QString()); // the password's copy inside the string is wiped next
    SecretMemory::wipe(connectionString.value);
    if (!opened) {
        QString reason = OdbcConnectionString::explainFailure(settings, errorText(db.lastError()));
        if (!password.isEmpty())
            reason.replace(password, QStringLiteral("***"));
        return Result::failure(reason);
    }
    // SQL Server learns the computer's name from the start-up parameters (OdbcConnectionString);
    // PostgreSQL is told it by the calls that ask (callAsThisComputer).
    if (settings.kind != DatabaseSettings::Kind::PostgreSql)
        connection->executeScript(QStringLiteral("SET NOCOUNT ON"));
    connection->m_computerName = ServerComputerName::applicationName(hostName);
    return Result{std::move(connection), DbStatus::success()};
}

DbResult<std::unique_ptr<ServerConnection>> ServerConnection::openFirstOf(const DatabaseSettings &settings,
                                                                          const QString &database, const QString &user,
                                                                          const QString &password,
                                                                          const QString &hostName, Timeouts timeouts)
{
    // FreeTDS takes one server: each is tried in turn, the first that signs on wins (a standby
    // of a mirror or availability group refuses sign-ons to its database).
    using Result = DbResult<std::unique_ptr<ServerConnection>>;
    const DbResult<ServerHostList> servers =
        ServerHostList::parse(settings.server, settings.port > 0 ? settings.port : OdbcConnectionString::defaultPort(settings.kind));
    if (!servers.ok())
        return Result::failure(servers.status.description());
    QStringList reasons;
    for (qsizetype i = 0; i < servers.value.hosts.size(); ++i) {
        DatabaseSettings one = settings;
        one.server = servers.value.hosts.at(i);
        one.port = servers.value.ports.at(i);
        Result opened = open(one, database, user, password, hostName, timeouts);
        if (opened.ok())
            return opened;
        reasons << QStringLiteral("%1: %2").arg(one.server, opened.status.description());
    }
    return Result::failure(reasons.join(QLatin1Char('\n')));
}

QSqlDatabase ServerConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool ServerConnection::isOpen() const
{
    return !m_broken && database().isOpen();
}

void ServerConnection::noteFailure(const QSqlError &error)
{
    if (!m_broken && ServerConnectionLoss::isLost(database(), error))
        m_broken = true;
}

DbResult<DbRecordSet> ServerConnection::run(const QString &commandText, const QVariantList &values, bool readRows)
{
    using Result = DbResult<DbRecordSet>;
    QSqlDatabase db = database();
    if (!db.isOpen())
        return Result::failure(QStringLiteral("The database connection is not open."));
    auto prepared = m_prepared.find(commandText);
    if (prepared == m_prepared.end()) {
        if (m_prepared.size() >= 64)
            m_prepared.clear();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(commandText))
            return Result::failure(errorText(q.lastError()));
        setQueryTimeout(q, m_timeouts.querySeconds);
        prepared = m_prepared.insert(commandText, q);
    }
    QSqlQuery &q = prepared.value();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    auto fail = [&](const QSqlError &error) {
        const QString text = errorText(error);
        noteFailure(error);
        m_prepared.erase(prepared); // prepared afresh next time, whatever state the failure left
        if (m_kind == DatabaseSettings::Kind::SqlServer && !m_inCallerTransaction)
            OpenTransactionRollback::run(db, m_timeouts.loginSeconds); // the shorter, sign-on deadline
        return Result::failure(text);
    };
    if (!q.exec())
        return fail(q.lastError());
    if (!readRows) {
        q.finish();
        return {DbRecordSet(), DbStatus::success()};
    }
    // Row counts of statements inside a procedure may come first; the rows are in the first result with columns.
    while (!q.isSelect()) {
        if (!q.nextResult())
            break;
    }
    DbRecordSet rows = readRecordSet(q);
    if (q.lastError().isValid())
        return fail(q.lastError());
    q.finish();
    return {rows, DbStatus::success()};
}

DbResult<DbRecordSet> ServerConnection::callProcedure(const QString &name, const QStringList &arguments)
{
    if (!isPlainName(name))
        return DbResult<DbRecordSet>::failure(QStringLiteral("'%1' is not a procedure name.").arg(name));
    const bool sqlServer = m_kind == DatabaseSettings::Kind::SqlServer;
    if (sqlServer) {
        const DbStatus fits = SqlServerArguments::check(name, arguments);
        if (!fits.ok())
            return {DbRecordSet(), fits};
    }
    QStringList markers;
    QVariantList values;
    for (const QString &argument : arguments) {
        markers << QStringLiteral("?");
        // Arguments are text: a null string travels as empty text, never as NULL.
        values << QVariant(argument.isNull() ? QString(QLatin1String("")) : argument);
    }
    // No parentheses without arguments: the plainest form of the escape, which every driver reads.
    const QString text = markers.isEmpty() ? QStringLiteral("{call %1}").arg(name)
                                           : QStringLiteral("{call %1(%2)}").arg(name, markers.join(QLatin1Char(',')));
    const DbResult<DbRecordSet> rows = run(text, values, true);
    return sqlServer && rows.ok() ? SqlServerTimeValues::restore(name, rows.value) : rows;
}

DbStatus ServerConnection::executeProcedure(const QString &name, const QStringList &arguments)
{
    return callProcedure(name, arguments).status;
}

DbResult<DbRecordSet> ServerConnection::query(const QString &commandText, const QVariantList &values)
{
    return run(commandText, values, true);
}

DbStatus ServerConnection::executeScript(const QString &commandText)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return DbStatus::failure(QStringLiteral("The database connection is not open."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(commandText)) {
        noteFailure(q.lastError());
        return DbStatus::failure(errorText(q.lastError()));
    }
    return DbStatus::success();
}

QString ServerConnection::serverTimeQuery() const
{
    if (m_kind == DatabaseSettings::Kind::SqlServer)
        return QStringLiteral("SELECT GETDATE() AS ServerDateTime");
    return QStringLiteral("SELECT LOCALTIMESTAMP(0) AS \"ServerDateTime\"");
}

DbResult<DbRecordSet> ServerConnection::callAsThisComputer(const QString &name, const QStringList &arguments,
                                                           bool readRows)
{
    if (m_kind != DatabaseSettings::Kind::PostgreSql)
        return DbSession::callAsThisComputer(name, arguments, readRows);
    // The session's application name, which the procedures read, is the computer's for this
    // transaction only: through a transaction-mode pooler the next transaction may run in another
    // client's server session, and a name that stayed would be taken for that client's. Every
    // other statement then runs under the program's name, common to all kiosks, so that a pooler
    // need not set each kiosk's name again before each of its transactions.
    DbResult<DbRecordSet> result;
    const DbStatus status = inTransaction([&] {
        const DbResult<DbRecordSet> named = run(QStringLiteral("SELECT set_config('application_name', ?, true)"),
                                                {m_computerName}, true);
        if (!named.ok())
            return named.status;
        if (readRows)
            result = callProcedure(name, arguments);
        else
            result.status = executeProcedure(name, arguments);
        return result.status;
    });
    return {status.ok() ? result.value : DbRecordSet(), status};
}

DbStatus ServerConnection::inTransaction(const std::function<DbStatus()> &work)
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        noteFailure(db.lastError());
        return DbStatus::failure(errorText(db.lastError()));
    }
    m_inCallerTransaction = true;
    const DbStatus status = work();
    m_inCallerTransaction = false;
    if (!status.ok()) {
        db.rollback();
        return status;
    }
    if (!db.commit()) {
        // A commit can be the first to find the connection gone (the work's statements all
        // answered): the session is then marked so that the next access opens a fresh one.
        const QSqlError error = db.lastError();
        noteFailure(error);
        db.rollback();
        return DbStatus::failure(errorText(error));
    }
    return status;
}
