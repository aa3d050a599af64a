/*
 * Runs the kiosk inside the test process against a PostgreSQL server that belongs to one test.
 * SetUp starts the server, creates and fills the PAYROLL database over its own session, then gives
 * the kiosk its settings as command-line arguments and waits for the form. From there a finger
 * goes in through the reader's socket in the temporary folder, and the punches it causes are
 * counted over the separate payroll session, not through the kiosk. A test that stops or restarts
 * the server drops that session first and opens a new one once the server is back.
 */
#pragma once

// The kiosk program's real wiring on a PostgreSQL server of the test's own (which the test may
// stop or restart), with one employee whose finger dtr-reader places, and this computer registered.
#include "database/DatabaseOpener.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "dtr-admin/DemoFingerprints.h"
#include "dtr-kiosk/KioskApplication.h"
#include "e2e/KioskDriving.h"
#include "kiosk/frmMain.h"
#include "platform/SystemClockSetter.h"
#include "startup/modConnection.h"
#include "startup/SettingsLoader.h"
#include "controls/support/RecordingMessageBoxes.h"
#include "support/TestServers.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Never touches the machine's clock; counts the times the kiosk asked.
class RecordingClockSetter : public SystemClockSetter
{
public:
    // Keeps a reference, so the counter must outlive the setter; in the fixture clockSettings is
    // declared before kiosk and is therefore destroyed after it.
    explicit RecordingClockSetter(int &calls) : m_calls(calls) {}
    Status setLocalTime(const LocalTimeRecord &) override
    {
        ++m_calls;
        return Status::success();
    }

private:
    int &m_calls;
};

class KioskOnPrivateServer : public ::testing::Test
{
protected:
    // The same number keys the stored fingerprint, the tbpMaster row and the finger that putFinger
    // places, so changing it in one place alone would end the match.
    static inline const QString kEmployee = QStringLiteral("100");

    void SetUp() override
    {
        DatabaseSettings shared;
        // Only the yes or no matters here: later connections use server.settings, not shared.
        if (!givenTestServer(shared))
            GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";
        ASSERT_TRUE(server.start()) << "the private server did not start";
        const DatabaseSettings &admin = server.settings;
        {
            // CREATE DATABASE needs a session on a database that already exists, hence "postgres".
            // The quotes in the statement keep the name in capitals, which PostgreSQL would
            // otherwise fold to lower case.
            auto postgres = ServerConnection::open(admin, QStringLiteral("postgres"), admin.user, admin.password,
                                                   QStringLiteral("setup"));
            ASSERT_TRUE(postgres.ok()) << postgres.status.description().toStdString();
            ASSERT_TRUE(postgres.value->executeScript(QStringLiteral("CREATE DATABASE \"PAYROLL\"")).ok());
        }
        openPayroll();
        ASSERT_NE(payroll, nullptr);
        ASSERT_TRUE(ServerSchema::installNew(*payroll, QStringLiteral("test")).ok());
        const QByteArray record = demoFingerprintRecords(kEmployee).value(0); // the finger dtr-reader places
        ASSERT_FALSE(record.isEmpty());
        // The host name must be the one given to DatabaseOpener below, since that is how this
        // computer is identified.
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"),
                                   {QSysInfo::machineHostName()}).ok());
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) VALUES (?, 'Reyes', 'Ana')"),
                                   {kEmployee}).ok());
        ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, 1, ?)"),
                                   {kEmployee, record}).ok());

        const QString passwordFile = folder.filePath(QStringLiteral("db-password"));
        {
            // The inner block closes the file, so the password is on disk before the settings
            // loader reads it.
            QFile file(passwordFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Permissions are narrowed before the password is written, so it never stands in a
            // file with wider ones.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(admin.password.toUtf8());
        }
        const QString config = folder.filePath(QStringLiteral("kiosk.ini"));
        QFile(config).open(QIODevice::WriteOnly);
        socket = folder.filePath(QStringLiteral("reader.sock"));
        const SettingsLoadResult loaded = loadStartupSettings(
            {QStringLiteral("dtr-kiosk"), QStringLiteral("--config"), config, QStringLiteral("--database-kind"),
             QStringLiteral("postgresql"), QStringLiteral("--database-server"), admin.server,
             QStringLiteral("--database-port"), QString::number(admin.port), QStringLiteral("--database-user"),
             admin.user, QStringLiteral("--database-password-file"), passwordFile,
             QStringLiteral("--database-ca-file"), admin.caFile, QStringLiteral("--reader"),
             QStringLiteral("simulated"), QStringLiteral("--reader-socket"), socket});
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();

        opener = std::make_unique<DatabaseOpener>(loaded.settings.database, QSysInfo::machineHostName());
        connection = std::make_unique<modConnection>(loaded.settings, *opener, boxes,
                                                     [] { return std::unique_ptr<LoginComponent>(); });
        kiosk = std::make_unique<KioskApplication>(loaded.settings, *connection, boxes,
                                                   std::make_unique<RecordingClockSetter>(clockSettings));
        ASSERT_TRUE(connection->Main([&] { kiosk->showMainForm(); }));
        form = shownKioskForm();
        ASSERT_NE(form, nullptr);
        // The streamed text is evaluated only when the check fails, so first() is not reached on
        // an empty list.
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.first().text.toStdString();
    }

    // The status of the attempt is dropped, so callers check payroll for null afterwards.
    void openPayroll()
    {
        const DatabaseSettings &admin = server.settings;
        payroll = ServerConnection::open(admin, QStringLiteral("PAYROLL"), admin.user, admin.password,
                                         QStringLiteral("setup"))
                      .value;
    }

    bool putFinger() { return placeFinger(socket, {kEmployee}); }

    int savedPunches()
    {
        return payroll->query(QStringLiteral("SELECT COUNT(*) FROM tbcHandPunch WHERE empnum = ?"), {kEmployee})
            .value.value(0, 0)
            .toInt();
    }

    // Members are destroyed in reverse order: the kiosk goes before the connection, opener,
    // counter and message boxes it was built on, and the server goes last.
    PrivateTestServer server;
    std::unique_ptr<ServerConnection> payroll;
    QTemporaryDir folder;
    QString socket;
    RecordingMessageBoxes boxes;
    int clockSettings = 0;
    std::unique_ptr<DatabaseOpener> opener;
    std::unique_ptr<modConnection> connection;
    std::unique_ptr<KioskApplication> kiosk;
    frmMain *form = nullptr;
};
