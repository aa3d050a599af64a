#include "platform/SystemClockSetter.h"
#include "platform/ApplicationTitle.h"
#include "startup/modTime.h"
#include "support/MockTimeKeepingDatabase.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using ::testing::Return;

class RecordingClock : public SystemClockSetter
{
public:
    void setLocalTime(const LocalTimeRecord &time) override { set.append(time); }
    QList<LocalTimeRecord> set;
};

class SetTimeFromServerTest : public ::testing::Test
{
protected:
    MockTimeKeepingDatabase db;
    RecordingClock clock;
    RecordingMessageBoxes boxes;
    modTime time{db, clock, boxes};
};

TEST_F(SetTimeFromServerTest, ServerTimeBecomesTheLocalTimeRecord)
{
    EXPECT_CALL(db, serverDateTime())
        .WillOnce(Return(rowsOf({"ServerDateTime"}, {{QDateTime(QDate(2027, 3, 5), QTime(7, 58, 6, 789))}})));
    EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(false));
    time.SetTimeFromServer();
    ASSERT_EQ(clock.set.size(), 1);
    EXPECT_EQ(clock.set.first(), (LocalTimeRecord{2027, 3, 0, 5, 7, 58, 6, 0}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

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
    EXPECT_CALL(db, serverClockIsLocal()).WillOnce(Return(true));
    time.SetTimeFromServer();
    EXPECT_TRUE(clock.set.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
