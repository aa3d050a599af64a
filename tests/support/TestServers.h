#pragma once

#include "DatabaseSettings.h"

#include <QProcess>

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
    // Starts the server and fills settings (loopback, its port, superuser "postgres", its password, its CA).
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(DTR_WITH_POSTGRES),
                        {QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("echo \"$DTR_TEST_PG_PORT $DTR_TEST_PG_PASSWORD $DTR_TEST_PG_CAFILE\"; read stop")});
        if (!m_process.waitForReadyRead(60000))
            return false;
        const QStringList line = QString::fromUtf8(m_process.readLine()).trimmed().split(QLatin1Char(' '));
        if (line.size() != 3)
            return false;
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

    DatabaseSettings settings;

private:
    QProcess m_process;
};
