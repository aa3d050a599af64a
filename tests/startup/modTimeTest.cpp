/*
 * Checks how modTime::SetTimeFromServer carries the server's time to the system clock, and when it
 * leaves that clock alone. The mocked database supplies the time, FixedLocalClock the kiosk's own
 * time, and RecordingClock takes the result, so the machine's real clock is not touched. Three
 * traces tell the outcomes apart: records set, boxes shown and warnings logged. A failing query
 * gives a box, whereas an implausible time or a clock that cannot be set gives only a warning.
 */
#include "platform/LocalClock.h"
#include "platform/SystemClockSetter.h"
#include "platform/ApplicationTitle.h"
#include "startup/modTime.h"
#include "support/MockTimeKeepingDatabase.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

using ::testing::Return;

class RecordingClock : public SystemClockSetter
{
public:
    Status setLocalTime(const LocalTimeRecord &time) override
    {
        // Recorded before the answer is chosen, so set counts attempts, including refused ones.
        set.append(time);
        return refusal.isEmpty() ? Status::success() : Status::failure(refusal);
    }
    QList<LocalTimeRecord> set;
    // Empty means that setting succeeds; otherwise it is the text of the failure.
    QString refusal;
};

class FixedLocalClock : public LocalClock
{
public:
    QDateTime now() const override { return at; }
    // Can be changed between calls; modTime sees the new value at its next now().
    QDateTime at = QDateTime(QDate(2027, 3, 5), QTime(7, 50));
};

// The warnings of the clock's category, as the journal would get them.
class ClockWarnings
{
public:
    // The handler is a plain function, so the texts are static and shared: use one object at a
    // time, created before the call to be observed.
    ClockWarnings() { s_seen.clear(); m_previous = qInstallMessageHandler(&ClockWarnings::take); }
    ~ClockWarnings() { qInstallMessageHandler(m_previous); }
    const QStringList &seen() const { return s_seen; }

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Only warnings of this category count; everything else is swallowed while the object
        // lives.
        if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("dtr.clock"))
            s_seen << text;
    }
    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};

// The earliest server time accepted. It is in UTC while the cases use local time, but they lie
// months away from it, so the time zone does not alter their outcome.
const QDateTime kBuilt(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);

class SetTimeFromServerTest : public ::testing::Test
{
protected:
    MockTimeKeepingDatabase db;
    RecordingClock clock;
    RecordingMessageBoxes boxes;
    FixedLocalClock now;
    // Must stay last: it is built from the four members above. The bound is 60 * 60 = 3600 seconds
    // between the two clocks.
    modTime time{db, clock, boxes, now, ServerClockBounds{60 * 60, kBuilt}};
};

TEST_F(SetTimeFromServerTest, ServerTimeBecomesTheLocalTimeRecord)
{
    EXPECT_CALL(db, serverDateTime())
        .WillOnce(Return(rowsOf({"ServerDateTime"}, {{QDateTime(QDate(2027, 3, 5), QTime(7, 58, 6, 789))}})));
    EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(false));
    time.SetTimeFromServer();
    ASSERT_EQ(clock.set.size(), 1);
    // The 789 milliseconds are not carried over, and the third field, before the day, stays 0. At
    // 07:58:06 the server is 486 seconds ahead of the kiosk's 07:50, within the bound.
    EXPECT_EQ(clock.set.first(), (LocalTimeRecord{2027, 3, 0, 5, 7, 58, 6, 0}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A query that succeeds without a row is not treated as an error, unlike the failing one below.
TEST_F(SetTimeFromServerTest, NoRowSetsNothingAndShowsNothing)
{
    EXPECT_CALL(db, serverDateTime()).WillOnce(Return(rowsOf({"ServerDateTime"}, {})));
    time.SetTimeFromServer();
    EXPECT_TRUE(clock.set.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SetTimeFromServerTest, FailingQueryShowsTheBoxOnceAndLeavesTheClock)
{
    EXPECT_CALL(db, serverDateTime()).WillOnce(Return(DbResult<DbRecordSet>::failure("server gone")));
    time.SetTimeFromServer();
    EXPECT_TRUE(clock.set.isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first(),
              (RecordingMessageBoxes::Box{"Problem encountered while retrieving server time. Please contact EDP.",
                                               MessageIcon::Critical, applicationTitle()}));
}

TEST_F(SetTimeFromServerTest, EmbeddedFileLeavesTheClockAlone)
{
    EXPECT_CALL(db, serverDateTime()).WillOnce(Return(rowsOf({"ServerDateTime"}, {{QStringLiteral("2027-03-05 07:58:06")}})));
    // The time comes from this same machine, so there is nothing to correct.
    EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(true));
    time.SetTimeFromServer();
    EXPECT_TRUE(clock.set.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A server whose clock went wrong does not carry the kiosk with it: its time is refused and
// logged with both times; within the bound, or when the kiosk's own clock was never set, taken.
TEST_F(SetTimeFromServerTest, ImplausibleServerTimeIsRefusedAndLogged)
{
    struct Case
    {
        const char *what;
        QDateTime kiosk;
        QDateTime server;
        bool taken;
    };
    const QDateTime kiosk(QDate(2027, 3, 5), QTime(7, 50));
    // A gap of exactly 3600 seconds is still taken, 7200 is not. With the kiosk at 2000, before
    // the build date, the gap no longer counts and only the build date decides: 2027 is taken,
    // 2001 refused.
    const Case cases[] = {
        {"a year ahead", kiosk, kiosk.addYears(1), false},
        {"two hours behind", kiosk, kiosk.addSecs(-2 * 3600), false},
        {"before the build", kiosk, QDateTime(QDate(2026, 1, 1), QTime(8, 0)), false},
        {"minutes ahead", kiosk, kiosk.addSecs(8 * 60), true},
        {"just within the bound behind", kiosk, kiosk.addSecs(-3600), true},
        {"kiosk clock never set, server after the build", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), kiosk, true},
        {"kiosk clock never set, server before the build", QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
         QDateTime(QDate(2001, 1, 1), QTime(0, 0)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        now.at = c.kiosk;
        clock.set.clear();
        ClockWarnings warnings;
        // gMock tries the newest matching expectation first, so each pass gets its own server time
        // although the earlier ones still exist.
        EXPECT_CALL(db, serverDateTime()).WillOnce(Return(rowsOf({"ServerDateTime"}, {{c.server}})));
        EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(false));
        time.SetTimeFromServer();
        EXPECT_EQ(clock.set.size(), c.taken ? 1 : 0);
        EXPECT_TRUE(boxes.shown.isEmpty());
        if (c.taken) {
            EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join(u'\n').toStdString();
        } else {
            ASSERT_EQ(warnings.seen().size(), 1);
            EXPECT_TRUE(warnings.seen().first().contains(c.server.toString(Qt::ISODate)))
                << warnings.seen().first().toStdString();
            EXPECT_TRUE(warnings.seen().first().contains(c.kiosk.toString(Qt::ISODate)))
                << warnings.seen().first().toStdString();
        }
    }
}

// The server is 120 seconds ahead, well within the bound, so the setter is reached. Its one
// refused attempt must show up in the warning with the setter's own text.
TEST_F(SetTimeFromServerTest, ClockThatCannotBeSetIsLogged)
{
    clock.refusal = QStringLiteral("Interactive authentication required.");
    ClockWarnings warnings;
    EXPECT_CALL(db, serverDateTime())
        .WillOnce(Return(rowsOf({"ServerDateTime"}, {{QDateTime(QDate(2027, 3, 5), QTime(7, 52))}})));
    EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(false));
    time.SetTimeFromServer();
    EXPECT_EQ(clock.set.size(), 1);
    ASSERT_EQ(warnings.seen().size(), 1);
    EXPECT_TRUE(warnings.seen().first().contains(clock.refusal)) << warnings.seen().first().toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
