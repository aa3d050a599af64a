// The kiosk on a PostgreSQL server of its own that is stopped while the kiosk
// runs: punches are saved while it is up; afterwards every access fails on the
// status line within a bounded time, nothing is reported saved, nothing crashes.
#include "database/DatabaseOpener.h"
#include "database/server/ServerConnection.h"
#include "database/server/ServerSchema.h"
#include "dtr-admin/DemoFingerprints.h"
#include "dtr-kiosk/KioskApplication.h"
#include "e2e/KioskDriving.h"
#include "kiosk/frmMain.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/NumberTextBox.h"
#include "platform/SystemClockSetter.h"
#include "startup/modConnection.h"
#include "startup/SettingsLoader.h"
#include "support/RecordingMessageBoxService.h"
#include "support/TestServers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kTimedIn = QStringLiteral("Successfully Timed In!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");
const QString kLookupFault = QStringLiteral("Employee lookup failed. Please contact EDP.");
const QString kEmployee = QStringLiteral("100");

// Never touches the machine's clock; counts the times the kiosk asked.
class RecordingClockSetter : public SystemClockSetter
{
public:
    explicit RecordingClockSetter(int &calls) : m_calls(calls) {}
    void setLocalTime(const LocalTimeRecord &) override { ++m_calls; }

private:
    int &m_calls;
};

TEST(KioskServerStop, PunchesWhileUpThenFailsSafelyOnceStopped)
{
    DatabaseSettings shared;
    if (!givenTestServer(shared))
        GTEST_SKIP() << "no PostgreSQL server given (scripts/with-postgres)";

    PrivateTestServer server;
    ASSERT_TRUE(server.start()) << "the private server did not start";
    const DatabaseSettings &admin = server.settings;
    const QString &user = admin.user;
    const QString &password = admin.password;
    {
        auto postgres = ServerConnection::open(admin, QStringLiteral("postgres"), user, password, QStringLiteral("setup"));
        ASSERT_TRUE(postgres.ok()) << postgres.status.description().toStdString();
        ASSERT_TRUE(postgres.value->executeScript(QStringLiteral("CREATE DATABASE \"PAYROLL\"")).ok());
    }
    std::unique_ptr<ServerConnection> payroll =
        ServerConnection::open(admin, QStringLiteral("PAYROLL"), user, password, QStringLiteral("setup")).value;
    ASSERT_NE(payroll, nullptr);
    ASSERT_TRUE(ServerSchema::install(*payroll, ServerSchema::postgreSqlStatements()).ok());
    const QByteArray record = demoFingerprintRecords(kEmployee).value(0);   // the finger dtr-reader places
    ASSERT_FALSE(record.isEmpty());
    ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES (?, 'T01')"),
                               {QSysInfo::machineHostName()}).ok());
    ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbpMaster (empnum, Lastname, Firstname) VALUES (?, 'Reyes', 'Ana')"),
                               {kEmployee}).ok());
    ASSERT_TRUE(payroll->query(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES (?, 1, ?)"),
                               {kEmployee, record}).ok());

    QTemporaryDir folder;
    const QString passwordFile = folder.filePath(QStringLiteral("db-password"));
    {
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(password.toUtf8());
    }
    const QString config = folder.filePath(QStringLiteral("kiosk.ini"));
    QFile(config).open(QIODevice::WriteOnly);
    const QString socket = folder.filePath(QStringLiteral("reader.sock"));
    const SettingsLoadResult loaded = loadStartupSettings(
        {QStringLiteral("dtr-kiosk"), QStringLiteral("--config"), config, QStringLiteral("--database-kind"),
         QStringLiteral("postgresql"), QStringLiteral("--database-server"), admin.server,
         QStringLiteral("--database-port"), QString::number(admin.port), QStringLiteral("--database-user"), user,
         QStringLiteral("--database-password-file"), passwordFile, QStringLiteral("--reader"),
         QStringLiteral("simulated"), QStringLiteral("--reader-socket"), socket});
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();

    RecordingMessageBoxService boxes;
    DatabaseOpener opener(loaded.settings.database, QSysInfo::machineHostName());
    modConnection connection(loaded.settings, opener, boxes, [] { return std::unique_ptr<LoginComponent>(); });
    int clockSettings = 0;
    KioskApplication kiosk(loaded.settings, connection, boxes, std::make_unique<RecordingClockSetter>(clockSettings));
    ASSERT_TRUE(connection.Main([&] { kiosk.showMainForm(); }));
    frmMain *form = shownKioskForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.boxes.first().text.toStdString();
    EXPECT_EQ(clockSettings, 1) << "the server's time is applied once at start";

    KioskScreen &screen = form->screen();
    auto putFinger = [&] { return placeFinger(socket, {kEmployee}); };
    auto savedPunches = [&] {
        return payroll->query(QStringLiteral("SELECT COUNT(*) FROM tbcHandPunch WHERE empnum = ?"), {kEmployee})
            .value.value(0, 0)
            .toInt();
    };

    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("/") + kEmployee);
    EXPECT_EQ(screen.lblFileValue(1)->text().trimmed(), QStringLiteral("Reyes, Ana"));
    ASSERT_TRUE(putFinger());
    EXPECT_EQ(statusOnceOneOf(screen, {kTimedIn, kMismatch}), kTimedIn);
    EXPECT_EQ(savedPunches(), 1);

    payroll.reset();
    ASSERT_TRUE(server.stop());

    QElapsedTimer lookup;
    lookup.start();
    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("*") + kEmployee);
    EXPECT_EQ(statusOnceOneOf(screen, {kLookupFault}), kLookupFault);
    EXPECT_LT(lookup.elapsed(), 25000) << "the kiosk waited on the stopped server";
    ASSERT_TRUE(putFinger());
    EXPECT_EQ(statusOnceOneOf(screen, {kMismatch, QStringLiteral("Successfully Timed Out!")}), kMismatch);
    for (const auto &box : boxes.boxes)
        EXPECT_FALSE(box.text.contains(QStringLiteral("Successfully"))) << box.text.toStdString();
}

} // namespace
