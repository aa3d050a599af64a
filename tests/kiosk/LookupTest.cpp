// The employee lookup: tables and keys per site, the displayed name, the
// department, the photo, and a failing database.
#include "kiosk/KioskFixture.h"

// Runs the employee lookup from the number field and checks the name, department, photo and error
// line it leaves on the screen. Each test fills the payroll tables through the fixture and then
// calls open(). Changing the number's text is enough to start a lookup, which is why the first two
// tests call no session method. The later ones call LookupEmployee() for its result, or Process()
// to see what follows a failed lookup.
TEST_F(KioskFixture, DisplayedNameAndDepartment)
{
    struct Case
    {
        const char *empNum;
        // A QVariant, so that a row can hold NULL as well as empty text. Both must give "Reyes,
        // Ana " with its trailing blank and no stray point.
        QVariant middle;
        QVariant department;
        const char *name;
        const char *shownDepartment;
    } cases[] = {
        {"10001", QStringLiteral("Lopez"), QStringLiteral("NUR"), "Reyes, Ana L.", "Nursing"},
        {"10002", QStringLiteral(""), QStringLiteral("NUR"), "Reyes, Ana ", "Nursing"},
        {"10003", QVariant(), QStringLiteral("NUR"), "Reyes, Ana ", "Nursing"},
        {"10004", QStringLiteral("Lopez"), QStringLiteral("ZZZ"), "Reyes, Ana L.", ""},
        {"10005", QStringLiteral("Lopez"), QVariant(), "Reyes, Ana L.", ""},
    };
    for (const Case &c : cases)
        addEmployee(QString::fromLatin1(c.empNum), "Reyes", "Ana", c.middle, c.department);
    open();
    // The cases share one open screen, so each must also wipe out the one before: 10004, with an
    // unlisted department code, has to clear the "Nursing" left by 10003.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.empNum);
        number()->setText(QString::fromLatin1(c.empNum));
        EXPECT_EQ(screen().lblFileValue(1)->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(screen().lblFileValue(2)->text(), QString::fromLatin1(c.shownDepartment));
    }
}

TEST_F(KioskFixture, PhotoPresentNullAndUndecodable)
{
    addEmployee("20001", "With", "Photo", {});
    addEmployee("20002", "No", "Photo", {});
    addEmployee("20003", "Broken", "Photo", {});
    setPhoto("20001", jpegBytes());
    // Bytes are present but do not decode, which must end like a missing photo. The blank after
    // \xd8 also ends the hex escape.
    setPhoto("20003", QByteArray("\xff\xd8 this is not a picture"));
    open();
    struct Case
    {
        const char *empNum;
        bool photo;
        bool notFoundLabel;
    } cases[] = {{"20002", false, true}, {"20001", true, false}, {"20003", false, true}, {"20001", true, false}};
    // 20001 comes twice, so the picture must appear after a missing one, go away for the broken
    // one and come back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.empNum);
        number()->setText(QString::fromLatin1(c.empNum));
        EXPECT_EQ(screen().imgPhoto->hasPicture(), c.photo);
        // isHidden() reads the label's own flag, so it also works while the form is not on screen,
        // where isVisible() is false.
        EXPECT_EQ(!screen().lblImageNotFound->isHidden(), c.notFoundLabel);
        EXPECT_FALSE(screen().lblFileValue(1)->text().isEmpty()) << "the employee is found either way";
    }
    EXPECT_EQ(screen().imgPhoto->picture().size(), QSize(40, 50)) << "decoded from the fetched bytes";
}

TEST_F(KioskFixture, BlanksAroundTheNumberDoNotCountAndTheFirstRowWins)
{
    addEmployee("30001", "First", "Row", {}, "NUR", "tbcMaster", QStringLiteral("77"));
    addEmployee("30002", "Second", "Row", {}, "NUR", "tbcMaster", QStringLiteral("77"));
    open("PASKEN");
    number()->setText(QStringLiteral(" 77 "));
    EXPECT_TRUE(form->session().LookupEmployee());
    EXPECT_EQ(screen().lblFileValue(1)->text(), QStringLiteral("First, Row "));
    // 30001 is an employee number in the table but nobody's machine number, so this site must not
    // find it.
    number()->setText(QStringLiteral("30001"));
    EXPECT_FALSE(form->session().LookupEmployee()) << "PASKEN looks by MachineNum only";
}

TEST_F(KioskFixture, ADatabaseFaultDuringTheLookupShowsARedLineAndSavesNothing)
{
    addEmployee("10234", "Reyes", "Ana", "Lopez");
    open();
    type("/1023");
    // Renamed between the fourth and the fifth digit, so that the lookup of the complete number is
    // the one that meets the missing table.
    payroll.exec(QStringLiteral("ALTER TABLE tbpMaster RENAME TO tbpMaster_gone"));
    type("4");
    EXPECT_EQ(back(screen().lblInfo), QColor(255, 0, 0));
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Employee lookup failed. Please contact EDP."));
    form->session().Process();
    EXPECT_EQ(screen().lblInfo->text(), QStringLiteral("Employee lookup failed. Please contact EDP."));
    EXPECT_EQ(punchCount("10234"), 0);
    EXPECT_TRUE(timers["tmrList"].enabled) << "the screen goes back to idle by itself";
    EXPECT_TRUE(boxes.shown.isEmpty());
}
