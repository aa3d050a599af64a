// Schedules, the calendar and rounding kept through the administration interface, on the embedded
// file and on PostgreSQL (when a server is given): what is saved reads back the same, every change
// has its audit entry, and each refused change says why and writes nothing.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/contract/PayrollUnderTest.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Keeps one database of each kind for the whole run, so a server is set up once and not for every
// test. The tests share it and depend on the reset in SetUp for a clean start.
class ScheduleBackends : public ::testing::Environment
{
public:
    // Gives the database of this kind, made at the first request, or null with the reason in why.
    // The pointer stays owned by the map, so callers must not delete it.
    static PayrollUnderTest *get(const QString &kind, QString *why)
    {
        auto &slot = s_backends[kind];
        // A failure is remembered by its reason: later tests get the same answer at once and do
        // not try the connection again.
        if (!slot && s_why[kind].isEmpty())
            slot = PayrollUnderTest::make(kind, &s_why[kind]);
        *why = s_why[kind];
        return slot.get();
    }
    // Lets the databases go while the program is still running, and not among the static objects
    // destroyed after main.
    void TearDown() override { s_backends.clear(); }

private:
    static inline std::map<QString, std::unique_ptr<PayrollUnderTest>> s_backends;
    static inline std::map<QString, QString> s_why;
};
// Runs before main, so the environment is registered in time for the tests. GoogleTest takes
// ownership and deletes it; the pointer itself is not read anywhere.
[[maybe_unused]] ::testing::Environment *const kScheduleBackends =
    ::testing::AddGlobalTestEnvironment(new ScheduleBackends);

// Sets only part of the fields; the kinds of break and overtime and the night hours keep their
// defaults.
Shift dayShift()
{
    Shift s;
    s.code = QStringLiteral("DAY");
    s.start = QTime(8, 0);
    s.end = QTime(17, 0);
    s.lateGraceMinutes = 5;
    s.breakMinutes = 60;
    s.overtimeCapMinutes = 240;
    return s;
}

// Ends on the next day: 22:00 to 06:00 is eight hours, 480 minutes. It uses the other kinds of
// break and overtime, so that their fields are tested on the way through the database too.
Shift nightShift()
{
    Shift s;
    s.code = QStringLiteral("NIGHT");
    s.start = QTime(22, 0);
    s.end = QTime(6, 0);
    s.breakKind = Shift::BreakKind::ByWorkedTime;
    s.breakMinutes = 30;
    s.breakAfterMinutes = 360;
    s.overtimeKind = Shift::OvertimeKind::AfterWorkedTime;
    s.overtimeAfterMinutes = 450;
    return s;
}

// Fills entries 0 to 4 and leaves the last two without a shift.
WorkWeek weekdays(const QString &code)
{
    WorkWeek week;
    for (int day = 0; day < 5; ++day)
        week.shiftCodes[size_t(day)] = code;
    return week;
}

// Compares field by field so that a failure names the field. A new field in Shift needs its line
// here, or losing it in the database would go unseen.
void expectSameShift(const Shift &a, const Shift &b)
{
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.lateGraceMinutes, b.lateGraceMinutes);
    EXPECT_EQ(a.breakKind, b.breakKind);
    EXPECT_EQ(a.breakMinutes, b.breakMinutes);
    EXPECT_EQ(a.breakAfterMinutes, b.breakAfterMinutes);
    EXPECT_EQ(a.overtimeKind, b.overtimeKind);
    EXPECT_EQ(a.overtimeAfterMinutes, b.overtimeAfterMinutes);
    EXPECT_EQ(a.overtimeCapMinutes, b.overtimeCapMinutes);
    EXPECT_EQ(a.nightStart, b.nightStart);
    EXPECT_EQ(a.nightEnd, b.nightEnd);
}

class ScheduleStore : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        QString why;
        PayrollUnderTest *backend = ScheduleBackends::get(QString::fromLatin1(GetParam()), &why);
        // Skipping here also keeps the test's body from running, so it never meets an empty admin.
        if (!backend)
            GTEST_SKIP() << why.toStdString();
        const DbStatus reset = backend->reset();
        ASSERT_TRUE(reset.ok()) << reset.description().toStdString();
        auto opened = backend->open(QStringLiteral("desk-01"));
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        // The session is moved into its member first, because admin is built on it in the next
        // step.
        session = std::move(opened.value);
        admin = std::make_unique<SqlPayrollAdministration>(
            *session, QLatin1String(GetParam()) == QLatin1String("embedded") ? DatabaseSettings::Kind::Embedded
                                                                              : DatabaseSettings::Kind::PostgreSql);
        // A server's reset keeps the tables it does not know: start from no schedules.
        for (const char *table : {"tbcHoliday", "tbcHolidayKind", "tbcScheduleAssignment", "tbcWorkWeek", "tbcShift"}) {
            // A table name cannot be a bound parameter, so it is put into the text; it comes from
            // the fixed list above. That list clears holidays before their kinds, and assignments
            // and weeks before the shifts they name.
            const auto cleared = session->query(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), {});
            ASSERT_TRUE(cleared.ok()) << cleared.status.description().toStdString();
        }
        // Assignments are refused for an unknown employee, so the tests need this one.
        EmployeeRecord ana;
        ana.empNum = QStringLiteral("10201");
        ana.lastName = QStringLiteral("Cruz");
        ana.firstName = QStringLiteral("Ana");
        ASSERT_TRUE(admin->addEmployee(ana).ok());
    }

    // The table name goes into the statement as it is, so pass only fixed names.
    int count(const QString &table)
    {
        const auto result = session->query(QStringLiteral("SELECT count(*) FROM %1").arg(table), {});
        EXPECT_TRUE(result.ok()) << result.status.description().toStdString();
        return result.value.value(0, 0).toInt();
    }

    // A failed ASSERT leaves only this helper; the test that called it goes on with its next line.
    void expectOk(const DbStatus &status) { ASSERT_TRUE(status.ok()) << status.description().toStdString(); }

    // Declared before admin so that it outlives it: members are destroyed in reverse order.
    std::unique_ptr<DbSession> session;
    std::unique_ptr<SqlPayrollAdministration> admin;
};

TEST_P(ScheduleStore, WhatIsSavedReadsBackWithItsAuditEntries)
{
    expectOk(admin->saveShift(dayShift()));
    expectOk(admin->saveShift(nightShift()));
    // Same code, other hours: saving it must change the DAY already stored and not add another.
    Shift later = dayShift();
    later.start = QTime(9, 0);
    later.end = QTime(18, 0);
    expectOk(admin->saveShift(later)); // replaces DAY
    expectOk(admin->setDepartmentWeek(QStringLiteral("ADM"), weekdays(QStringLiteral("DAY"))));
    // Returns the new entry's id along with the status; the id is compared with the list and used
    // for the removal below.
    const auto assignment = admin->addAssignment(
        {QStringLiteral("10201"), QDate(2026, 3, 9), QDate(2026, 3, 13), weekdays(QStringLiteral("NIGHT"))});
    expectOk(assignment.status);
    expectOk(admin->addHolidayKind(QStringLiteral("regular")));
    const auto holiday = admin->addHoliday({QDate(2026, 4, 3), QStringLiteral("regular"), QStringLiteral("Good Friday"), QString()});
    expectOk(holiday.status);
    RoundingPolicy rounding;
    rounding.mode = RoundingPolicy::Mode::Punches;
    rounding.minutes = 15;
    rounding.direction = RoundingPolicy::Direction::Up;
    expectOk(admin->setRoundingPolicy(rounding));

    const auto shifts = admin->listShifts();
    ASSERT_TRUE(shifts.ok());
    // Two and not three, since the later DAY took the place of the first.
    ASSERT_EQ(shifts.value.size(), 2);
    expectSameShift(shifts.value.at(0), later);
    expectSameShift(shifts.value.at(1), nightShift());
    const auto weeks = admin->listDepartmentWeeks();
    ASSERT_TRUE(weeks.ok());
    EXPECT_EQ(weeks.value.value(QStringLiteral("ADM")).shiftCodes, weekdays(QStringLiteral("DAY")).shiftCodes);
    const auto assignments = admin->listAssignments(QStringLiteral("10201"));
    ASSERT_TRUE(assignments.ok());
    ASSERT_EQ(assignments.value.size(), 1);
    EXPECT_EQ(assignments.value.at(0).id, assignment.value);
    EXPECT_EQ(assignments.value.at(0).assignment.from, QDate(2026, 3, 9));
    EXPECT_EQ(assignments.value.at(0).assignment.to, QDate(2026, 3, 13));
    EXPECT_EQ(assignments.value.at(0).assignment.week.shiftCodes, weekdays(QStringLiteral("NIGHT")).shiftCodes);
    const auto holidays = admin->listHolidays(QDate(2026, 4, 1), QDate(2026, 4, 30));
    ASSERT_TRUE(holidays.ok());
    ASSERT_EQ(holidays.value.size(), 1);
    EXPECT_EQ(holidays.value.at(0).holiday.date, QDate(2026, 4, 3));
    EXPECT_EQ(holidays.value.at(0).holiday.kind, QStringLiteral("regular"));
    const auto readRounding = admin->roundingPolicy();
    ASSERT_TRUE(readRounding.ok());
    EXPECT_EQ(readRounding.value.mode, RoundingPolicy::Mode::Punches);
    EXPECT_EQ(readRounding.value.minutes, 15);
    EXPECT_EQ(readRounding.value.direction, RoundingPolicy::Direction::Up);

    const auto audit = admin->auditEntries({});
    ASSERT_TRUE(audit.ok());
    QStringList actions;
    for (const AuditEntry &entry : audit.value)
        actions << entry.action;
    for (const char *action : {"shift save", "work week set", "assignment add", "holiday kind add", "holiday add",
                               "rounding set"})
        EXPECT_TRUE(actions.contains(QString::fromLatin1(action))) << action;
    // One entry for each save, the replacement of DAY included, although only two shifts are
    // stored.
    EXPECT_EQ(actions.count(QStringLiteral("shift save")), 3);

    expectOk(admin->removeHoliday(holiday.value));
    expectOk(admin->removeAssignment(assignment.value));
    EXPECT_EQ(count(QStringLiteral("tbcHoliday")), 0);
    EXPECT_EQ(count(QStringLiteral("tbcScheduleAssignment")), 0);
}

TEST_P(ScheduleStore, RefusedChangesSayWhyAndWriteNothing)
{
    // What the refusals run up against: a shift, a holiday on April 3 and an assignment from March
    // 9 to 13. The assignment is also what keeps DAY in use when its removal is tried.
    expectOk(admin->saveShift(dayShift()));
    expectOk(admin->addHolidayKind(QStringLiteral("regular")));
    expectOk(admin->addHoliday({QDate(2026, 4, 3), QStringLiteral("regular"), QString(), QString()}).status);
    ASSERT_TRUE(admin->addAssignment({QStringLiteral("10201"), QDate(2026, 3, 9), QDate(2026, 3, 13),
                                      weekdays(QStringLiteral("DAY"))}).ok());
    // Equal times are refused as a shift of no length and not read as one of 24 hours.
    Shift zero = nightShift();
    zero.end = zero.start;
    // The shift lasts 480 minutes, so this break is exactly as long: the limit itself is refused
    // already.
    Shift longBreak = nightShift();
    longBreak.breakMinutes = 480;
    // Pairs a part of the expected message with the change that causes it. The changes run only in
    // the loop below, and they refer to zero and longBreak, which must live until then.
    const std::pair<const char *, std::function<DbStatus()>> refusals[] = {
        {"zero length", [&] { return admin->saveShift(zero); }},
        {"not shorter than the shift", [&] { return admin->saveShift(longBreak); }},
        {"overlaps assignment", [&] {
             // Starts on March 13, the last day of the assignment above. Both ends belong to an
             // assignment, so one shared day is an overlap.
             return admin->addAssignment({QStringLiteral("10201"), QDate(2026, 3, 13), QDate(2026, 3, 20),
                                          weekdays(QStringLiteral("DAY"))}).status;
         }},
        {"ends (2026-03-01) before it starts", [&] {
             return admin->addAssignment({QStringLiteral("10201"), QDate(2026, 3, 20), QDate(2026, 3, 1),
                                          weekdays(QStringLiteral("DAY"))}).status;
         }},
        {"Employee 99999 does not exist", [&] {
             return admin->addAssignment({QStringLiteral("99999"), QDate(2026, 5, 1), QDate(2026, 5, 2),
                                          weekdays(QStringLiteral("DAY"))}).status;
         }},
        {"is a holiday for everyone already", [&] {
             return admin->addHoliday({QDate(2026, 4, 3), QStringLiteral("regular"), QString(), QString()}).status;
         }},
        {"no holiday kind", [&] {
             // Only "regular" was added as a kind, and April 4 is still free, so the kind is the
             // only thing wrong.
             return admin->addHoliday({QDate(2026, 4, 4), QStringLiteral("special"), QString(), QString()}).status;
         }},
        {"There is no shift LATE", [&] {
             return admin->setDepartmentWeek(QStringLiteral("ADM"), weekdays(QStringLiteral("LATE")));
         }},
        {"in use", [&] { return admin->removeShift(QStringLiteral("DAY")); }},
    };
    // The audit table is among them, so a refused change must not leave an entry there either.
    const QStringList tables{QStringLiteral("tbcShift"), QStringLiteral("tbcWorkWeek"),
                             QStringLiteral("tbcScheduleAssignment"), QStringLiteral("tbcHoliday"),
                             QStringLiteral("tbcAuditEntry")};
    // Counted after the preparations, whose own rows and audit entries are therefore part of the
    // starting numbers.
    QList<int> before;
    for (const QString &table : tables)
        before << count(table);
    for (const auto &[message, change] : refusals) {
        const DbStatus status = change();
        EXPECT_FALSE(status.ok()) << message;
        EXPECT_TRUE(status.description().contains(QString::fromLatin1(message)))
            << message << ": " << status.description().toStdString();
    }
    // Compared once after all the refusals: a difference tells which table was written to, but not
    // by which change.
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(count(tables.at(i)), before.at(i)) << tables.at(i).toStdString();
}

// Each test runs once for each name. SetUp skips those whose database cannot be had, so a machine
// without a server still runs the embedded half.
INSTANTIATE_TEST_SUITE_P(Backends, ScheduleStore, ::testing::Values("embedded", "postgresql"));

} // namespace
