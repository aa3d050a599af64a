#pragma once

#include "database/DatabaseSettings.h"
#include "database/DbSession.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

// A session on a server PAYROLL database through Qt's ODBC driver: SQL Server
// through FreeTDS, PostgreSQL through psqlODBC. Procedures are called with the
// ODBC call escape and every argument bound as text. The computer's host name reaches the
// procedures that tell the calling computer: SQL Server's through the connection (HOST_NAME()),
// PostgreSQL's within each such call's transaction (callAsThisComputer).
class ServerConnection : public DbSession
{
public:
    // How long a sign-on and a single statement may take before they fail.
    struct Timeouts
    {
        int loginSeconds = 10;
        int querySeconds = 20;
    };

    ~ServerConnection() override;

    // Connects with the given login to the database of the settings' kind and
    // server; with several servers ("host[:port],..."), to the first that accepts
    // writes (PostgreSQL) or signs on (SQL Server). Fails with the driver's text
    // (never containing the password) when no server can be reached, the login is
    // refused, or the driver is missing.
    static DbResult<std::unique_ptr<ServerConnection>> open(const DatabaseSettings &settings, const QString &database,
                                                            const QString &user, const QString &password,
                                                            const QString &hostName, Timeouts timeouts);
    static DbResult<std::unique_ptr<ServerConnection>> open(const DatabaseSettings &settings, const QString &database,
                                                            const QString &user, const QString &password,
                                                            const QString &hostName);

    // False once closed, or once an access found the connection lost (the server ended it,
    // restarted or stopped answering): a fresh connection is needed.
    bool isOpen() const override;
    DbResult<DbRecordSet> callProcedure(const QString &name, const QStringList &arguments) override;
    DbStatus executeProcedure(const QString &name, const QStringList &arguments) override;
    DbResult<DbRecordSet> callAsThisComputer(const QString &name, const QStringList &arguments, bool readRows) override;
    DbResult<DbRecordSet> query(const QString &commandText, const QVariantList &values) override;
    QString serverTimeQuery() const override;
    DbStatus inTransaction(const std::function<DbStatus()> &work) override;
    bool serverClockIsLocal() const override { return false; }

    // Runs command text without parameters and discards any result (administration scripts).
    DbStatus executeScript(const QString &commandText);

    // For the administration tool: the underlying database (transactions, bulk work).
    QSqlDatabase database() const;
    DatabaseSettings::Kind kind() const { return m_kind; }

private:
    ServerConnection(QString connectionName, DatabaseSettings::Kind kind, Timeouts timeouts);
    DbResult<DbRecordSet> run(const QString &commandText, const QVariantList &values, bool readRows);
    static DbResult<std::unique_ptr<ServerConnection>> openFirstOf(const DatabaseSettings &settings,
                                                                   const QString &database, const QString &user,
                                                                   const QString &password, const QString &hostName,
                                                                   Timeouts timeouts);
    // Marks the connection broken when the failure lost it.
    void noteFailure(const QSqlError &error);

    QString m_connectionName;
    DatabaseSettings::Kind m_kind;
    Timeouts m_timeouts;
    // PostgreSQL: the computer's name as the terminal procedures compare it (ServerComputerName).
    QString m_computerName;
    // While inTransaction's work runs, a failure is the caller's to roll back.
    bool m_inCallerTransaction = false;
    bool m_broken = false;
    // Statements prepared once per command text: the kiosk sends a handful of fixed texts, and a
    // statement prepared afresh for every call costs the server a parse and a deallocation each time.
    QHash<QString, QSqlQuery> m_prepared;
};
