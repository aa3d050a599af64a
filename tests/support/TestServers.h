#pragma once

#include "database/DatabaseSettings.h"

#include <QProcess>

#include <unistd.h>

// The PostgreSQL server that scripts/with-postgres started for the test run
// (DTR_TEST_PG_*), with its superuser's login; false when none is given.
inline bool givenTestServer(DatabaseSettings &settings)
{
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = qEnvironmentVariable("DTR_TEST_PG_HOST");
    settings.port = qEnvironmentVariableIntValue("DTR_TEST_PG_PORT");
    settings.user = qEnvironmentVariable("DTR_TEST_PG_USER");
    settings.password = qEnvironmentVariable("DTR_TEST_PG_PASSWORD");
    return !settings.server.isEmpty();
}

// A throw-away PostgreSQL server of one test's own, for tests that stop it
// (stopping the shared one would disturb the others): scripts/with-postgres
// around a shell that waits for its input to close.
class PrivateTestServer
{
public:
    PrivateTestServer() = default;
    PrivateTestServer(const PrivateTestServer &) = delete;
    PrivateTestServer &operator=(const PrivateTestServer &) = delete;
    // Stops the server if a test left it running: killing the script instead would leave the
    // server running after the test (the script removes it only when it ends by itself).
    ~PrivateTestServer()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

    // Starts the server and fills settings (loopback, its port, superuser "postgres", its password, its CA).
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DTR_WITH_POSTGRES),
                        {QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("echo \"$DTR_TEST_PG_PORT $DTR_TEST_PG_PASSWORD $DTR_TEST_PG_CAFILE "
                                        "$DTR_TEST_PG_BINDIR $DTR_TEST_PG_DATADIR $DTR_TEST_PG_CERTFILE "
                                        "$DTR_TEST_PG_KEYFILE\"; read stop")});
        if (!m_process.waitForReadyRead(60000))
            return false;
        const QStringList line = QString::fromUtf8(m_process.readLine()).trimmed().split(QLatin1Char(' '));
        if (line.size() < 3)
            return false;
        bindir = line.value(3);
        datadir = line.value(4);
        certFile = line.value(5);
        keyFile = line.value(6);
        settings.kind = DatabaseSettings::Kind::PostgreSql;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = line.at(0).toInt();
        settings.user = QStringLiteral("postgres");
        settings.password = line.at(1);
        settings.caFile = line.at(2); // its own authority, not the shared server's
        return true;
    }

    // Stops the server and removes it; true once it is gone.
    bool stop()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60000);
    }

    // Restarts the server in place (fast shutdown: every session ends); true once it accepts connections.
    // A server stopped in place starts again with its options.
    bool restart() { return pgCtl(QStringLiteral("restart")); }
    // Stops the server and keeps it (its data and port) for restart().
    bool stopInPlace() { return pgCtl(QStringLiteral("stop")); }

    DatabaseSettings settings;
    QString bindir;  // the server's programs
    QString datadir; // its data folder
    QString certFile; // its certificate (for 127.0.0.1) and key, for a proxy that ends TLS
    QString keyFile;

private:
    bool pgCtl(const QString &action)
    {
        QStringList command{bindir + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), datadir, QStringLiteral("-w"),
                            QStringLiteral("-m"), QStringLiteral("fast"), action};
        // The server runs as "postgres" when the tests run as root.
        if (::geteuid() == 0)
            command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--")} + command;
        const QString program = command.takeFirst();
        QProcess pgCtl;
        pgCtl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pgCtl.start(program, command);
        return pgCtl.waitForFinished(60000) && pgCtl.exitCode() == 0;
    }

    QProcess m_process;
};
