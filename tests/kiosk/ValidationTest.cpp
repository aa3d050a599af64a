// After a matched finger: not found, no transaction, the 15-minute rule, the
// repeat question and its text.
#include "kiosk/KioskFixture.h"

// Both refusals turn lblInfo red but leave the form differently: an unknown number starts tmrList,
// while a missing transaction leaves that timer off until / or * is pressed.
TEST_F(KioskFixture, ProcessRefusesUnknownNumbersAndMissingTransactions)
{
    open();
    type("/");
    number()->setText(QStringLiteral(" 999 "));
    timers["tmrList"].starts = 0;
    form->session().Process();
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Employee # not found!"));
    EXPECT_EQ(number()->selectedText(), QStringLiteral(" 999 "));
    EXPECT_TRUE(timers["tmrList"].enabled);

    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    // Set directly, without typing / or * first, so the employee is found but no kind of
    // transaction has been chosen.
    number()->setText(QStringLiteral("10234"));
    form->session().Process();
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Press / for TIME IN and * for TIME OUT."));
    EXPECT_FALSE(timers["tmrList"].enabled);
    EXPECT_EQ(punchCount("10234"), 0);
}

// A matched finger counts only for the number in the field. When the two differ nobody is punched,
// neither the finger's owner nor the number's.
TEST_F(KioskFixture, VerifiedFingerPunchesOnlyForItsOwnEmployee)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addEmployee("20468", "Cruz", "Ben", "");
    open();
    type("/20468");
    form->ProcessVerified(QStringLiteral("10234"));
    EXPECT_EQ(punchCount("10234"), 0);
    EXPECT_EQ(punchCount("20468"), 0);
    EXPECT_EQ(screen().lblInfo->text(), PunchValidation::kNumberChanged);
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));

    // The refusal left 20468 and its TIME IN in place, so the right finger is accepted without
    // typing again.
    form->ProcessVerified(QStringLiteral("20468"));
    EXPECT_EQ(punchCount("20468"), 1);
}

// The check of the last punch lets events run as well: a number typed then has no finger.
TEST_F(KioskFixture, ANumberTypedWhileTheLastPunchIsCheckedIsNotPunched)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addEmployee("20468", "Cruz", "Ben", "");
    // A TIME OUT nine hours back passes the 15-minute rule and raises no question before a TIME
    // IN, so only the changed number can stop this punch.
    addPunch("20468", clock.current.addSecs(-9 * 3600), QStringLiteral("3"));
    open();
    type("/20468");
    // Called when the form lets pending events run, after ProcessVerified has begun with 20468.
    // The new number is registered too, so a punch for the wrong person would show in its count.
    pendingEvents.duringRun = [&] { number()->setText(QStringLiteral("10234")); };
    form->ProcessVerified(QStringLiteral("20468"));
    pendingEvents.duringRun = nullptr;
    EXPECT_EQ(punchCount("20468"), 1) << "only the earlier punch";
    EXPECT_EQ(punchCount("10234"), 0);
    EXPECT_EQ(screen().lblInfo->text(), PunchValidation::kNumberChanged);
}

struct LastPunchCase
{
    const char *name;
    const char *site;
    QDateTime last;        // invalid: no earlier punch
    const char *lastType;
    QDateTime now;
    // 1 is typed as / for TIME IN, any other value as * for TIME OUT; the rows use 3.
    qint16 code;
    const char *outcome;   // "saved", "refused", "question"
};

class LastPunchTest : public KioskFixture, public ::testing::WithParamInterface<LastPunchCase>
{
};

TEST_P(LastPunchTest, DecidesBetweenSavingRefusingAndAsking)
{
    const LastPunchCase &c = GetParam();
    // The employee goes into the master table of the row's site: tbpMaster for ORV, tbcMaster for
    // GIRT and TELB.
    addEmployee("10234", "Reyes", "Ana", "Lopez", "NUR", c.site == QLatin1String("ORV") ? "tbpMaster" : "tbcMaster");
    if (c.last.isValid())
        addPunch("10234", c.last, QString::fromLatin1(c.lastType));
    open(QString::fromLatin1(c.site));
    clock.current = c.now;
    type(c.code == 1 ? "/10234" : "*10234");
    // The earlier punch is already stored in all rows but FirstPunchEverIsSaved, so only the
    // difference shows what Process added.
    const int before = punchCount("10234");
    form->session().Process();
    const QString outcome = QString::fromLatin1(c.outcome);
    EXPECT_EQ(punchCount("10234") - before, outcome == "saved" ? 1 : 0);
    // Refused and question both store nothing at this point; the visible picInfo tells them apart.
    EXPECT_EQ(!screen().picInfo->isHidden(), outcome == "question");
    if (outcome == "refused") {
        EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Invalid transaction. Please try again after 15 minutes."));
        EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
        EXPECT_TRUE(timers["tmrList"].enabled);
    }
}

namespace {
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 12, 14), QTime(h, m, s));
}
} // namespace

// The 15-minute rule looks at the time alone: an OUT five minutes after an IN is refused although
// the kinds differ, and so is a punch dated before the last one. TELB skips this rule but still
// asks when the kind repeats, here after one minute. With no last punch neither applies.
INSTANTIATE_TEST_SUITE_P(
    Rules, LastPunchTest,
    ::testing::Values(
        LastPunchCase{"FifteenBoundariesAreEnough", "ORV", at(8, 0, 59), "3", at(8, 15, 0), 1, "saved"},
        LastPunchCase{"FourteenBoundariesAreNot", "ORV", at(8, 0, 0), "3", at(8, 14, 59), 1, "refused"},
        LastPunchCase{"OutFiveMinutesAfterIn", "ORV", at(8, 0, 0), "1", at(8, 5, 0), 3, "refused"},
        LastPunchCase{"GirtKeepsTheRuleToo", "GIRT", at(8, 0, 0), "1", at(8, 5, 0), 3, "refused"},
        LastPunchCase{"FutureLastPunchIsRefused", "ORV", at(9, 0, 0), "3", at(8, 0, 0), 1, "refused"},
        LastPunchCase{"TelbNeverRefusesButAsks", "TELB", at(8, 0, 0), "1", at(8, 1, 0), 1, "question"},
        LastPunchCase{"OutAfterInIsSavedAtOnce", "ORV", at(8, 0, 0), "1", at(8, 20, 0), 3, "saved"},
        LastPunchCase{"SameKindAfterAnHourAsks", "ORV", at(8, 5, 0), "1", at(9, 5, 0), 1, "question"},
        LastPunchCase{"FirstPunchEverIsSaved", "ORV", QDateTime(), "", at(8, 0, 0), 3, "saved"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(KioskFixture, ConfirmationTextHasItsFourLines)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2026, 12, 14), QTime(8, 5, 0)), "1");
    open();
    // An hour after the last punch the 15-minute rule is met, so the repeated TIME IN leads to the
    // question.
    clock.current = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 0));
    type("/10234");
    form->session().Process();
    EXPECT_EQ(screen().txtInfo->text(), QStringLiteral("Your last TIME IN was \r\n"
                                                       "December 14, 2026 08:05 AM.\r\n"
                                                       " Are you sure you want to TIME IN again?\r\n"
                                                       "If YES press 1 otherwise press 2."));
    EXPECT_FALSE(timers["tmrList"].enabled) << "the question waits for a key";
    EXPECT_EQ(PunchValidation::confirmationText(QStringLiteral("TIME OUT"),
                                                QDateTime(QDate(2027, 1, 2), QTime(17, 30, 0))),
              QStringLiteral("Your last TIME OUT was \r\nJanuary 02, 2027 05:30 PM.\r\n"
                             " Are you sure you want to TIME OUT again?\r\nIf YES press 1 otherwise press 2."));
}

TEST_F(KioskFixture, AnsweringOneSavesTheRepeatedPunchAndKeepsTheNumber)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(6, 0, 0)), "1");
    open();
    type("/10234");
    form->session().Process();
    // Stops here if no question is open, since the 1 typed next would then not be an answer.
    ASSERT_FALSE(screen().picInfo->isHidden());
    type("1");
    EXPECT_EQ(punchCount("10234"), 2);
    EXPECT_TRUE(screen().picInfo->isHidden());
    EXPECT_EQ(number()->text(), QStringLiteral("10234")) << "the 1 is not typed";
    EXPECT_FALSE(timers["tmrMessage"].enabled) << "the key stopped the clear-all again";
    EXPECT_TRUE(timers["tmrList"].enabled);
}

TEST_F(KioskFixture, PendingEventsRunBeforeTheLastPunchKindIsRead)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    addPunch("10234", QDateTime(QDate(2027, 3, 5), QTime(6, 0, 0)), "3");
    open();
    type("/10234");
    const int before = pendingEvents.runs;
    form->session().Process();
    EXPECT_GE(pendingEvents.runs, before + 1);
}

TEST_F(KioskFixture, ADatabaseFaultReadingTheLastPunchSavesNothing)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("/10234");
    // Renamed only after the form is open and the number typed. The master tables stay, so the
    // employee is still found and the read of the last punch is what fails.
    payroll.exec(QStringLiteral("ALTER TABLE tbcHandPunch RENAME TO tbcHandPunch_gone"));
    form->session().Process();
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Last punch could not be read. Please contact EDP."));
    EXPECT_TRUE(characters.genie.calls.filter("speak").isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(timers["tmrList"].enabled);
}

TEST(PunchValidationRule, CountsMinuteBoundariesNotMinutes)
{
    const QDate d(2026, 12, 14);
    // Only 14 minutes and 1 second apart, yet the starts of 08:01 to 08:15 are passed, which makes
    // 15. The next pair is 58 seconds further apart but passes only 08:01 to 08:14.
    EXPECT_EQ(PunchValidation::minuteBoundaries(QDateTime(d, QTime(8, 0, 59)), QDateTime(d, QTime(8, 15, 0))), 15);
    EXPECT_EQ(PunchValidation::minuteBoundaries(QDateTime(d, QTime(8, 0, 0)), QDateTime(d, QTime(8, 14, 59))), 14);
    // Counting runs on over midnight: 00:00 and 00:01 are passed, so 2.
    EXPECT_EQ(PunchValidation::minuteBoundaries(QDateTime(d, QTime(23, 59, 0)), QDateTime(d.addDays(1), QTime(0, 1, 0))), 2);
    EXPECT_LT(PunchValidation::minuteBoundaries(QDateTime(d, QTime(9, 0, 0)), QDateTime(d, QTime(8, 0, 0))), 0);
}
