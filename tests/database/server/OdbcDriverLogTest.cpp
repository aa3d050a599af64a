// psqlODBC's log file per process: none in /tmp once a connection has opened and closed, on the
// system's own driver settings (Debian's turn CommLog on). A process of its own: the driver list
// is set up once per process, at the first connection.
#include "database/server/OdbcDriverLog.h"
#include "database/server/ServerConnection.h"
#include "support/TestServers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Finds the logs by the process id at the end of the name. For id 123 the pattern also matches a
// file ending in 9123, which is why the test compares with a list taken beforehand instead of
// expecting none.
QStringList driverLogsOfThisProcess()
{
    return QDir(QStringLiteral("/tmp"))
        .entryList({QStringLiteral("psqlodbc_*%1.log").arg(::getpid())}, QDir::Files | QDir::System);
}

TEST(OdbcDriverLog, EveryDriverGetsItsLoggingOff)
{
    // Covers settings already there, a comment that merely looks like one, and a lower-case key
    // with blanks around it. The old values must go, the three new ones stand right under each
    // section name, and the driver lines and the comment stay.
    const QString system = QStringLiteral("[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\n"
                                          "# CommLog=1 stays a comment\n\n[FreeTDS]\nDriver=libtdsodbc.so\n"
                                          " logdir = /var/tmp\n");
    EXPECT_EQ(OdbcDriverLog::withLoggingOff(system, QStringLiteral("/state/odbc")),
              QStringLiteral("[PostgreSQL Unicode]\nDebug=0\nCommLog=0\nLogdir=/state/odbc\nDriver=psqlodbcw.so\n"
                             "# CommLog=1 stays a comment\n\n[FreeTDS]\nDebug=0\nCommLog=0\nLogdir=/state/odbc\n"
                             "Driver=libtdsodbc.so\n\n"));
}

TEST(OdbcDriverLog, NoLogFileInTmpAfterAConnection)
{
    DatabaseSettings settings;
    if (!givenTestServer(settings))
        GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    // Has to be set before the connection below, as the driver list is written under this
    // directory when the first one opens.
    qputenv("STATE_DIRECTORY", QFile::encodeName(state.path()));
    const QStringList before = driverLogsOfThisProcess();
    {
        // The inner block closes the connection before the logs are listed, so a file written at
        // closing is caught too.
        auto opened = ServerConnection::open(settings, QStringLiteral("postgres"), settings.user, settings.password,
                                             QStringLiteral("driver-log"));
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        ASSERT_TRUE(opened.value->query(QStringLiteral("SELECT 1"), {}).ok());
    }
    EXPECT_EQ(driverLogsOfThisProcess().join(QLatin1Char(' ')).toStdString(), before.join(QLatin1Char(' ')).toStdString())
        << "the driver wrote its log into /tmp";
    const QFileInfo list(state.filePath(QStringLiteral("odbc/odbcinst.ini")));
    EXPECT_TRUE(list.isFile());
    // All permission bits except the owner's. A mode of 0600 leaves 0 under this mask, while 0640
    // leaves ReadGroup and fails.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ((list.permissions() & others).toInt(), 0) << "the driver list names libraries to load: ours alone";
    qunsetenv("STATE_DIRECTORY");
}

} // namespace
