// The kiosk on a PostgreSQL server of its own that is stopped, or restarted, while the kiosk
// runs: punches are saved while it is up; once it is gone every access fails on the status
// line within a bounded time, nothing is reported saved, nothing crashes; once it is back the
// kiosk goes on without a restart of its own.
#include "e2e/KioskOnPrivateServer.h"
#include "kiosk/KioskScreen.h"
#include "kiosk/NumberTextBox.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace {

const QString kTimedIn = QStringLiteral("Successfully Timed In!");
const QString kTimedOut = QStringLiteral("Successfully Timed Out!");
const QString kMismatch = QStringLiteral("Fingerprint do not match with the employee's registered fingerprint!");
const QString kLookupFault = QStringLiteral("Employee lookup failed. Please contact EDP.");

using KioskServerStop = KioskOnPrivateServer;

TEST_F(KioskServerStop, PunchesWhileUpThenFailsSafelyOnceStopped)
{
    EXPECT_EQ(clockSettings, 1) << "the server's time is applied once at start";
    KioskScreen &screen = form->screen();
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
    EXPECT_EQ(statusOnceOneOf(screen, {kMismatch, kTimedOut}), kMismatch);
    for (const auto &box : boxes.shown)
        EXPECT_FALSE(box.text.contains(QStringLiteral("Successfully"))) << box.text.toStdString();
}

// The server restarts (every session ends) between two punches: the lookup that finds the
// connection gone fails as before, the next one reconnects, and the punch is saved once.
TEST_F(KioskServerStop, GoesOnAfterTheServerRestarts)
{
    KioskScreen &screen = form->screen();
    QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("/") + kEmployee);
    ASSERT_TRUE(putFinger());
    ASSERT_EQ(statusOnceOneOf(screen, {kTimedIn, kMismatch}), kTimedIn);

    payroll.reset();
    ASSERT_TRUE(server.restart());
    openPayroll();
    ASSERT_NE(payroll, nullptr);
    // A punch 15 minutes later, as the kiosk's rule wants: the stored one is moved back in time.
    ASSERT_TRUE(payroll->query(QStringLiteral("UPDATE tbcHandPunch SET TransDate = TransDate - interval '1 hour'"), {}).ok());

    // The first access after the restart finds the connection gone and fails as before (the
    // grid's reload may be that access); at the latest the try after goes through.
    QString outcome;
    for (int attempt = 0; attempt < 2 && outcome != kTimedOut; ++attempt) {
        QTest::keyClicks(screen.txtFileValue(0), QStringLiteral("*") + kEmployee);
        ASSERT_TRUE(putFinger());
        outcome = statusOnceOneOf(screen, {kTimedOut, kMismatch, kLookupFault});
    }
    EXPECT_EQ(outcome, kTimedOut) << "the kiosk did not reconnect";
    EXPECT_EQ(savedPunches(), 2);
}

} // namespace
