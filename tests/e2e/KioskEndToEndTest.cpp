// The kiosk as dtr-kiosk runs it — settings from the command line, start-up,
// the real adapters — on a demo PAYROLL file made by dtr-admin, with fingers
// put on the simulated reader by dtr-reader through its socket.
#include "database/DatabaseOpener.h"
#include "dtr-kiosk/KioskApplication.h"
#include "e2e/KioskDriving.h"
#include "fingerprint/devices/DemoFinger.h"
#include "fp-synth/FingerprintSynthesizer.h"
#include "kiosk/frmMain.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/NumberTextBox.h"
#include "kiosk/PicturePanel.h"
#include "startup/modConnection.h"
#include "startup/SettingsLoader.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The captions are compared as whole texts, so they must match the kiosk's wording to the letter;
// a change there turns up here as a wait that runs out.
const QString kTimedIn = QStringLiteral("Successfully Timed In!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");
const QString kTooSoon = QStringLiteral("Invalid transaction. Please try again after 15 minutes.");

class KioskEndToEnd : public ::testing::Test
{
protected:
    // The payroll file is made once and shared, so punches saved by one test are still there in
    // the next. That is why the tests compare counts before and after, and why each uses an
    // employee of its own.
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        s_payroll = s_folder->filePath(QStringLiteral("payroll.db"));
        QString output;
        const bool made = runBeside(QStringLiteral(DTR_ADMIN_PROGRAM),
                                    {QStringLiteral("--database"), s_payroll, QStringLiteral("demo")}, &output);
        ASSERT_TRUE(made) << output.toStdString();
    }

    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        // Stops here with a plain reason if the shared file was never made.
        ASSERT_TRUE(QFile::exists(s_payroll));
        // The socket lies in this test's own folder, so a finger placed by one test cannot reach
        // another test's reader.
        m_socket = m_folder.filePath(QStringLiteral("reader.sock"));
        const QString config = m_folder.filePath(QStringLiteral("kiosk.ini"));
        // An empty settings file is named explicitly, so that the values that matter here are
        // those given on the command line below.
        QFile empty(config);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();

        const SettingsLoadResult loaded = loadStartupSettings(
            {QStringLiteral("dtr-kiosk"), QStringLiteral("--config"), config, QStringLiteral("--database"), s_payroll,
             QStringLiteral("--reader"), QStringLiteral("simulated"), QStringLiteral("--reader-socket"), m_socket});
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        m_settings = loaded.settings;
        // Built in order of need: the connection works through the opener, and the application
        // through the connection. They keep to settings and message boxes that live as long as the
        // fixture.
        m_opener = std::make_unique<DatabaseOpener>(m_settings.database, QSysInfo::machineHostName());
        // The login factory returns null, so no login window is on offer in these tests.
        m_connection = std::make_unique<modConnection>(m_settings, *m_opener, m_boxes,
                                                       [] { return std::unique_ptr<LoginComponent>(); });
        m_kiosk = std::make_unique<KioskApplication>(m_settings, *m_connection, m_boxes);
        // Main does the start-up work and shows the form through the callback, so the window can
        // be looked up just after it has returned true.
        ASSERT_TRUE(m_connection->Main([this] { m_kiosk->showMainForm(); }));
        m_form = shownKioskForm();
        ASSERT_NE(m_form, nullptr);
        // A recorded box means that start-up had something to complain about, even though it
        // succeeded. The first text is read just when the check fails, so an empty list is never
        // asked for it.
        ASSERT_TRUE(m_boxes.shown.isEmpty()) << m_boxes.shown.first().text.toStdString();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of building, so nothing is left holding an object that
        // is already gone. The form pointer must not be used after this.
        m_kiosk.reset();
        m_connection.reset();
        m_opener.reset();
    }

    KioskScreen &screen() { return m_form->screen(); }
    QString status() { return screen().lblInfo->text(); }

    // What an employee does at the keyboard: the transaction key, then the number.
    void type(const QString &keys) { QTest::keyClicks(screen().txtFileValue(0), keys); }

    // Records dtr-reader's output on failure and also returns the result, so that a test can stop
    // at once rather than wait for a status that cannot come.
    bool putFinger(const QStringList &what)
    {
        QString output;
        const bool placed = placeFinger(m_socket, what, &output);
        EXPECT_TRUE(placed) << output.toStdString();
        return placed;
    }

    // The leading colons are needed: this method's name hides the shared function of the same
    // name, which would otherwise not be found.
    QString statusOnceOneOf(const QStringList &captions) { return ::statusOnceOneOf(screen(), captions); }

    // Counts through a connection of its own, so the result is what the file really holds and not
    // what the kiosk reports. It stays at -1 when opening or querying fails, which the tests rule
    // out before they rely on the count.
    static int punches(const QString &empNum, int transType)
    {
        int count = -1;
        {
            // The inner block ends the query and the handle before the connection is removed by
            // name below, as Qt requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-check"));
            db.setDatabaseName(s_payroll);
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM tbcHandPunch WHERE empnum = ? AND TransType = ?"));
                q.addBindValue(empNum);
                q.addBindValue(transType);
                if (q.exec() && q.next())
                    count = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("e2e-check"));
        return count;
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline QString s_payroll;

    QTemporaryDir m_folder;
    QString m_socket;
    StartupSettings m_settings;
    RecordingMessageBoxes m_boxes;
    std::unique_ptr<DatabaseOpener> m_opener;
    std::unique_ptr<modConnection> m_connection;
    std::unique_ptr<KioskApplication> m_kiosk;
    frmMain *m_form = nullptr;
};

TEST_F(KioskEndToEnd, TimeInIsSavedAnnouncedAndNotRepeatedWithinFifteenMinutes)
{
    const QString empNum = QStringLiteral("10203");
    const int before = punches(empNum, 1);
    ASSERT_GE(before, 0);

    // The slash selects time in, and the digits after it are the employee number, so a single run
    // of keys does both.
    type(QStringLiteral("/") + empNum);
    EXPECT_EQ(screen().lblTransType->text(), QStringLiteral("IN"));
    EXPECT_FALSE(screen().lblFileValue(1)->text().isEmpty()) << "the employee's name appears";
    ASSERT_TRUE(putFinger({empNum}));
    // The mismatch text is waited for as well, so a failed match ends the wait at once instead of
    // using up the full twenty seconds.
    EXPECT_EQ(statusOnceOneOf({kTimedIn, kMismatch}), kTimedIn);
    EXPECT_EQ(punches(empNum, 1), before + 1);
    EXPECT_TRUE(m_boxes.shown.isEmpty());

    type(QStringLiteral("/") + empNum);
    // Asks for finger 2 this time: the refusal must come from the time since the last punch,
    // whichever finger is used.
    ASSERT_TRUE(putFinger({empNum, QStringLiteral("--finger"), QStringLiteral("2")}));
    EXPECT_EQ(statusOnceOneOf({kTooSoon, kTimedIn, kMismatch}), kTooSoon);
    // The count is still one above the start, so the refused try left no row behind.
    EXPECT_EQ(punches(empNum, 1), before + 1);
}

TEST_F(KioskEndToEnd, DemoKeyPlacesTheFingerOfTheEmployeeInTheBox)
{
    const QString empNum = QStringLiteral("10209");
    const int before = punches(empNum, 1);
    ASSERT_GE(before, 0);

    type(QStringLiteral("/") + empNum);
    // F8 takes the place of dtr-reader here; the number already typed decides whose finger is
    // placed.
    QTest::keyClick(screen().txtFileValue(0), Qt::Key_F8);
    EXPECT_EQ(statusOnceOneOf({kTimedIn, kMismatch}), kTimedIn);
    EXPECT_EQ(punches(empNum, 1), before + 1);
}

TEST_F(KioskEndToEnd, ImpostorFingerIsRefusedAndSavesNothing)
{
    const QString empNum = QStringLiteral("10207");
    const int before = punches(empNum, 1);
    ASSERT_GE(before, 0);

    // One fixed finger of nobody, so that the outcome never rests on a chance
    // agreement between two synthetic fingers (dtr-reader's --impostor draws a new one each time).
    const QString finger = m_folder.filePath(QStringLiteral("nobody.png"));
    // The seed and the impression number are fixed, so each run compares the same image. It is
    // saved as a file because dtr-reader takes it by path.
    ASSERT_TRUE(fpsynth::FingerprintSynthesizer::toQImage(
                    fpsynth::FingerprintSynthesizer::impression(DemoFinger::impostorSeed(20261216), 1))
                    .save(finger));
    type(QStringLiteral("/") + empNum);
    ASSERT_TRUE(putFinger({QStringLiteral("--image"), finger}));
    EXPECT_EQ(statusOnceOneOf({kTimedIn, kMismatch}), kMismatch);
    // The caption alone would not show that nothing was stored, so the file is counted again.
    EXPECT_EQ(punches(empNum, 1), before);
}

TEST_F(KioskEndToEnd, OwnTimeRecordOpensTheTimeRecordPanel)
{
    const QString empNum = QStringLiteral("10205");
    // Without this check, a panel that was open from the start would let the test pass with no
    // finger at all.
    ASSERT_TRUE(screen().picLogs->isHidden());

    type(QStringLiteral("-") + empNum);
    EXPECT_EQ(screen().lblTransType->text(), QStringLiteral("VERIFY"));
    ASSERT_TRUE(putFinger({empNum}));
    QElapsedTimer clock;
    clock.start();
    // Success shows in the panel and not in a caption, so this polls the panel itself. qWait keeps
    // the event loop running, without which the kiosk could not react to the finger.
    while (screen().picLogs->isHidden() && clock.elapsed() < 20000)
        QTest::qWait(10);
    // The status line is added to the failure, since it may tell why the panel stayed shut.
    EXPECT_FALSE(screen().picLogs->isHidden()) << "status: " << status().toStdString();
}

} // namespace
