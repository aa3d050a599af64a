// Saving a punch: the five arguments as stored, the announcement and its
// order, and the failure box.
#include "kiosk/KioskFixture.h"

#include "database/ControlCode.h"

namespace {
// Follows a punch from the typed keys to its row in tbcHandPunch and back to the status line, the
// grid, the character and the message box. Tests type a number and call Process(), or call
// SavePunch() to exercise the saving step alone. StoredPunch carries the newest row as text from
// lastStored() to the checks. ReloadFailingDatabase takes the place of the fixture's database
// before open(), so that a good save can be followed by a failing reload.
struct StoredPunch
{
    // The order matches the SELECT in lastStored(), which fills the struct by position; change
    // both together.
    QString empNum, transDate, transType, controlCode, terminal;
};

// The real database, whose reload of the recent punches fails once armed.
class ReloadFailingDatabase : public SqlTimeKeepingDatabase
{
public:
    using SqlTimeKeepingDatabase::SqlTimeKeepingDatabase;
    // Passes the call on until failReload is set, then fails without touching the connection.
    // Saving is not overridden, so punches are still stored while the reload fails.
    DbResult<DbRecordSet> getEmployeeLogs2(const QString &empNum, const QString &fromDate,
                                           const QString &toDate) override
    {
        if (failReload)
            return DbResult<DbRecordSet>::failure(QStringLiteral("The connection broke during the reload."));
        return SqlTimeKeepingDatabase::getEmployeeLogs2(empNum, fromDate, toDate);
    }
    // Starts off so that open() can fill the grid; the test sets it between open() and Process().
    bool failReload = false;
};
} // namespace

class RecordingTest : public KioskFixture
{
protected:
    // Takes the highest id, so it finds the punch just saved even though rows of earlier cases
    // stay in the table.
    StoredPunch lastStored()
    {
        auto rows = state.DbConnection->query(
            QStringLiteral("SELECT empnum, TransDate, TransType, ControlCode, Terminal FROM tbcHandPunch "
                           "ORDER BY id DESC LIMIT 1"),
            {});
        const DbRecordSet &r = rows.value;
        return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString(),
                r.value(0, 3).toString(), r.value(0, 4).toString()};
    }
};

TEST_F(RecordingTest, SavesTheFiveArgumentsAndAnnounces)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    struct Case
    {
        QString keys;
        QTime at;
        QString type;
        QString status;
    } cases[] = {
        {QStringLiteral("/10234"), QTime(7, 58, 6), QStringLiteral("1"), QStringLiteral("Successfully Timed In!")},
        {QStringLiteral("*10234"), QTime(13, 5, 9), QStringLiteral("3"), QStringLiteral("Successfully Timed Out!")},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Drops the calls of the start-up or of the previous case, so that the comparison below
        // sees this punch's show, speak and hide alone.
        characters.genie.calls.clear();
        // Set before typing, because the stored time and the control code are both compared with
        // this clock. The second case must be stored as "2027-03-05 13:05:09", in 24-hour form.
        clock.current = QDateTime(QDate(2027, 3, 5), c.at);
        type(c.keys);
        form->session().Process();
        const StoredPunch p = lastStored();
        EXPECT_EQ(p.empNum, QStringLiteral("10234"));
        EXPECT_EQ(p.transDate, QStringLiteral("2027-03-05 ") + c.at.toString("HH:mm:ss"));
        EXPECT_EQ(p.transType, c.type);
        // The code begins with the type and the date as yyyyMMdd: "120270305" for the time-in,
        // "320270305" for the time-out. ControlCode::matches() checks it as a whole.
        EXPECT_TRUE(p.controlCode.startsWith(c.type + QStringLiteral("20270305"))) << p.controlCode.toStdString();
        EXPECT_TRUE(ControlCode::matches(p.controlCode, c.type, clock.current));
        EXPECT_EQ(p.terminal, QStringLiteral("T01"));
        EXPECT_EQ(screen().lblInfo->text(), c.status);
        EXPECT_EQ(back(screen().lblInfo), QColor(0, 255, 0));
        EXPECT_EQ(characters.genie.calls, QStringList({"show", "speak " + c.status, "hide"}));
        EXPECT_TRUE(timers["tmrMessage"].enabled);
        EXPECT_TRUE(timers["tmrList"].enabled);
        EXPECT_EQ(screen().mshList->textMatrix(1, 3), QStringLiteral("10234")) << "the grid was reloaded";
    }
}

TEST_F(RecordingTest, TheStatusLineIsGreenAndPaintedBeforeTheCharacterSpeaks)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("/10234");
    QStringList seen;
    // Runs whenever the kiosk lets pending events through, and notes the colour, the text and the
    // character calls made so far.
    pendingEvents.duringRun = [&] {
        seen << back(screen().lblInfo).name() + " " + screen().lblInfo->text() + " "
                    + characters.genie.calls.join(",");
    };
    form->session().SavePunch(TransactionKind::TimeIn);
    // last() needs a non-empty list, so the test stops here if events never ran.
    ASSERT_FALSE(seen.isEmpty());
    // The last snapshot has "show" but no "speak": the line was already green and worded when it
    // was painted, and the speech came later.
    EXPECT_EQ(seen.last(), QStringLiteral("#00ff00 Successfully Timed In! language 1033,move 870,440,show"));
}

TEST_F(RecordingTest, AnEmptyNumberSavesNothingAndSaysNothing)
{
    open();
    // Blanks alone must count as no number at all, not as an employee to be refused.
    number()->setText(QStringLiteral("   "));
    const QString before = screen().lblInfo->text();
    form->session().SavePunch(TransactionKind::TimeIn);
    EXPECT_EQ(screen().lblInfo->text(), before);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(characters.genie.calls.size(), 2) << "only the start-up's language and move";
}

TEST_F(RecordingTest, ARefusedSaveShowsTheBoxAndLeavesTheStatusLine)
{
    open();
    type("/");
    // Entered after the "/" so that the caption and colour read next are those just before the
    // save. Any later difference then comes from SavePunch().
    number()->setText(QStringLiteral("55555"));   // in no master: the procedure refuses it
    const QString caption = screen().lblInfo->text();
    const QColor colour = back(screen().lblInfo);
    const QString firstRow = screen().mshList->textMatrix(1, 0);
    form->session().SavePunch(TransactionKind::TimeIn);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Problem encountered while saving data. Please contact EDP."));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Message"));
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(screen().lblInfo->text(), caption);
    EXPECT_EQ(back(screen().lblInfo), colour);
    EXPECT_EQ(screen().mshList->textMatrix(1, 0), firstRow);
    // A good save starts this timer; a refused one must not.
    EXPECT_FALSE(timers["tmrMessage"].enabled);
}

TEST_F(RecordingTest, AFailingCharacterStillLeavesTheSavedPunchOnScreenThenTheBox)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    struct Case
    {
        const char *failOn;
        // The caption shows how far the announcement got. The line turns green first, then the
        // character is shown, then the text is written, then it speaks. A failing "show" therefore
        // leaves the prompt on green, while a failing "speak" leaves the success text.
        const char *caption;
    } cases[] = {{"show", "Enter employee # and place your finger on the sensor."},
                 {"speak", "Successfully Timed In!"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failOn);
        // Without this the second case would count two punches, and an earlier time-in on the same
        // day can raise a question instead of saving.
        payroll.exec(QStringLiteral("DELETE FROM tbcHandPunch"));
        boxes.shown.clear();
        open();
        // Set after open(), so that the start-up still gets a working character.
        characters.genie.failOn = QString::fromLatin1(c.failOn);
        type("/10234");
        form->session().Process();
        EXPECT_EQ(punchCount("10234"), 1);
        EXPECT_EQ(screen().mshList->textMatrix(1, 3), QStringLiteral("10234"));
        EXPECT_EQ(back(screen().lblInfo), QColor(0, 255, 0));
        EXPECT_EQ(screen().lblInfo->text(), QString::fromLatin1(c.caption));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Problem encountered while saving data. Please contact EDP."));
        characters.genie.failOn.clear();
    }
}

TEST_F(RecordingTest, WithoutACharacterThePunchIsSavedAndTheBoxFollows)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    characters.loadError = QStringLiteral("The character file is missing.");
    open();
    // Discards the start-up's own box about the missing file; the one counted below belongs to the
    // punch.
    boxes.shown.clear();
    type("/10234");
    form->session().Process();
    EXPECT_EQ(punchCount("10234"), 1);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Message"));
}

// The save went through and only the reload of the list failed: the punch is saved, and the
// kiosk says so (green, announced), never the failed-save box.
TEST_F(RecordingTest, AReloadFailingAfterAGoodSaveStillSaysSaved)
{
    auto failing = std::make_unique<ReloadFailingDatabase>(ConnectionRule(state));
    // Kept because the next line gives ownership to the fixture. The pointer is valid for as long
    // as database holds this object.
    ReloadFailingDatabase *reloads = failing.get();
    database = std::move(failing);
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    reloads->failReload = true;
    type("/10234");
    form->session().Process();
    EXPECT_EQ(punchCount("10234"), 1);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Successfully Timed In!"));
    EXPECT_EQ(back(screen().lblInfo), QColor(0, 255, 0));
    // mid(2) skips the language and move calls of the start-up.
    EXPECT_EQ(characters.genie.calls.mid(2), QStringList({"show", "speak Successfully Timed In!", "hide"}));
    EXPECT_TRUE(timers["tmrMessage"].enabled);
}
