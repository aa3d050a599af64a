// Corrections, locked periods and the audit trail through the administration interface, each on
// the embedded file and on PostgreSQL (when a server is given): the punches read with the
// corrections in effect, the refusals that write nothing, and the audit entry written with its change.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/contract/PayrollUnderTest.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Keeps one backend per kind for the whole test program, so the tests of a kind share it and only
// reset it between runs. Being a GoogleTest environment, its TearDown runs after the last test, so
// the backends are destroyed while main is still running and not during static destruction.
class CorrectionBackends : public ::testing::Environment
{
public:
    static PayrollUnderTest *get(const QString &kind, QString *why)
    {
        // The first request for a kind creates an empty slot and has it filled. If that fails with
        // a reason, the reason is remembered and the attempt is not repeated: when no "postgresql"
        // backend can be made, the first test tries once and each later one gets null and the same
        // reason at once.
        auto &slot = s_backends[kind];
        if (!slot && s_why[kind].isEmpty())
            slot = PayrollUnderTest::make(kind, &s_why[kind]);
        *why = s_why[kind];
        return slot.get();
    }
    void TearDown() override { s_backends.clear(); }

private:
    static inline std::map<QString, std::unique_ptr<PayrollUnderTest>> s_backends;
    static inline std::map<QString, QString> s_why;
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the object, so it must not be deleted here; the pointer exists only to make the call happen and
// is never read.
[[maybe_unused]] ::testing::Environment *const kCorrectionBackends =
    ::testing::AddGlobalTestEnvironment(new CorrectionBackends);

// Relabels the parsed date and time as UTC without converting them, so "2026-03-02 17:05" stays
// 17:05 whatever the machine's time zone. Text that does not match the format gives an invalid
// time.
QDateTime naive(const char *text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// Gives each test a reset database, a session and administration of its own, and one employee,
// 10201, whom the punches belong to. The parameter is the kind of backend, so a test body must
// hold on both or branch on `embedded`.
class CorrectionContract : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        QString why;
        const QString kind = QString::fromLatin1(GetParam());
        PayrollUnderTest *backend = CorrectionBackends::get(kind, &why);
        // A kind that cannot be made skips its tests with the remembered reason instead of failing
        // them. Skipping in SetUp also keeps the test body from running with a null session.
        if (!backend)
            GTEST_SKIP() << why.toStdString();
        // The backend is shared between tests, so it is reset before the session is opened; counts
        // such as `corrections() == 0` rely on starting from nothing. A fatal failure here keeps
        // the test body from running.
        const DbStatus reset = backend->reset();
        ASSERT_TRUE(reset.ok()) << reset.description().toStdString();
        auto opened = backend->open(QStringLiteral("desk-01"));
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        session = std::move(opened.value);
        embedded = kind == QLatin1String("embedded");
        admin = std::make_unique<SqlPayrollAdministration>(
            *session, embedded ? DatabaseSettings::Kind::Embedded : DatabaseSettings::Kind::PostgreSql);
        // Corrections for an unknown employee are refused, so 10201 must exist before any test
        // adds a punch.
        EmployeeRecord ana;
        ana.empNum = QStringLiteral("10201");
        ana.lastName = QStringLiteral("Cruz");
        ana.firstName = QStringLiteral("Ana");
        ASSERT_TRUE(admin->addEmployee(ana).ok());
    }

    // ASSERT only returns from this helper: the test is marked failed, but its caller goes on with
    // the next statement.
    void exec(const QString &text, const QVariantList &values = {})
    {
        const auto result = session->query(text, values);
        ASSERT_TRUE(result.ok()) << text.toStdString() << ": " << result.status.description().toStdString();
    }
    // EXPECT is used because ASSERT needs a function returning void.
    int count(const QString &text, const QVariantList &values = {})
    {
        const auto result = session->query(text, values);
        EXPECT_TRUE(result.ok()) << result.status.description().toStdString();
        return result.value.value(0, 0).toInt();
    }
    // A kiosk's punch; returns its id.
    qint64 punch(const char *when, const char *type)
    {
        // The column is a timestamp on PostgreSQL, so the bound text is cast there; the embedded
        // file takes it as it is. Only the placeholder goes into the statement through %1, the
        // time itself is still bound. Type "1" is read back as IN and "3" as OUT.
        const QString t = embedded ? QStringLiteral("?") : QStringLiteral("CAST(? AS timestamp)");
        exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                            "VALUES ('10201', %1, ?, 'C', 'T01')").arg(t),
             {QString::fromLatin1(when), QString::fromLatin1(type)});
        // The highest id is the row just inserted, because nothing else inserts punches while a
        // test runs. A second writer would break this.
        return session->query(QStringLiteral("SELECT max(id) FROM tbcHandPunch"), {}).value.value(0, 0).toLongLong();
    }
    // The day's punches as the time sheet reads them: "08:00 IN", "17:00 OUT*" (* added by a correction).
    QStringList timeSheetDay(const char *day = "2026-03-02")
    {
        // The same date at both ends selects that one day.
        PunchFilter filter;
        filter.from = filter.to = QDate::fromString(QString::fromLatin1(day), Qt::ISODate);
        QStringList punches;
        const DbStatus read = admin->forEachPunchTime(filter, [&](const PunchTime &p) {
            // Seconds are dropped, so 08:01:10 reads "08:01 IN". A nonzero correctionId earns the
            // star. The order is the one the punches are delivered in, and the tests compare it
            // too.
            punches << p.transDate.toString(QStringLiteral("HH:mm")) + (p.timeIn ? QStringLiteral(" IN") : QStringLiteral(" OUT"))
                           + (p.correctionId ? QStringLiteral("*") : QString());
            return true;
        });
        EXPECT_TRUE(read.ok()) << read.description().toStdString();
        return punches;
    }
    // Counts every row, including voids that were withdrawn and the withdrawals themselves.
    int corrections() { return count(QStringLiteral("SELECT count(*) FROM tbcPunchCorrection")); }
    int auditEntries() { return count(QStringLiteral("SELECT count(*) FROM tbcAuditEntry")); }

    // Members are destroyed in reverse order, so the administration goes before the session it was
    // built on. Keep this order.
    std::unique_ptr<DbSession> session;
    std::unique_ptr<SqlPayrollAdministration> admin;
    bool embedded = true;
};

TEST_P(CorrectionContract, TheForgottenOutIsAddedAndReadWithItsReasonAndAuditEntry)
{
    punch("2026-03-02 08:01:10", "1");
    EXPECT_EQ(timeSheetDay(), QStringList{"08:01 IN"});

    // The third argument is true for IN and false for OUT, so this one reads back as "17:05 OUT*".
    const auto added = admin->addPunch(QStringLiteral("10201"), naive("2026-03-02 17:05"), false,
                                       QStringLiteral("forgot to punch out"));
    ASSERT_TRUE(added.ok()) << added.status.description().toStdString();
    EXPECT_EQ(timeSheetDay(), (QStringList{"08:01 IN", "17:05 OUT*"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcHandPunch")), 1) << "the kiosk's punches stay as they are";

    PunchFilter filter;
    filter.from = filter.to = QDate(2026, 3, 2);
    QString reason, lastName;
    // Matching on the returned id picks the added punch and passes over the kiosk's. If it is
    // never met, both strings stay empty and the checks below fail.
    admin->forEachPunchTime(filter, [&](const PunchTime &p) {
        if (p.correctionId == added.value) {
            reason = p.correctionReason;
            lastName = p.lastName;
        }
        return true;
    });
    EXPECT_EQ(reason, QStringLiteral("forgot to punch out"));
    EXPECT_EQ(lastName, QStringLiteral("Cruz"));

    const auto who = admin->currentUser();
    ASSERT_TRUE(who.ok());
    const auto listed = admin->listCorrections(CorrectionFilter{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, false});
    ASSERT_TRUE(listed.ok()) << listed.status.description().toStdString();
    ASSERT_EQ(listed.value.size(), 1);
    EXPECT_EQ(listed.value.first().createdBy, who.value);
    EXPECT_FALSE(listed.value.first().createdOn.isEmpty());
    EXPECT_TRUE(listed.value.first().createdAt.isValid());
    EXPECT_TRUE(listed.value.first().inEffect());

    AuditFilter audit;
    audit.empNum = QStringLiteral("10201");
    audit.who = who.value;
    const auto entries = admin->auditEntries(audit);
    ASSERT_TRUE(entries.ok()) << entries.status.description().toStdString();
    ASSERT_FALSE(entries.value.isEmpty());
    // Entries are expected oldest first, which makes the last one the correction just added.
    const AuditEntry &entry = entries.value.last();
    EXPECT_EQ(entry.action, QStringLiteral("correction add"));
    EXPECT_EQ(entry.recordKey, QStringLiteral("correction %1").arg(added.value));
    EXPECT_TRUE(entry.after.contains(QLatin1String("forgot to punch out"))) << entry.after.toStdString();
    EXPECT_TRUE(entry.at.isValid());
    // The employee number stays set, so an empty result shows that both conditions must match.
    audit.who = QStringLiteral("somebody else");
    EXPECT_TRUE(admin->auditEntries(audit).value.isEmpty());
}

TEST_P(CorrectionContract, AVoidLeavesThePunchOutUntilItIsWithdrawn)
{
    punch("2026-03-02 08:00:00", "1");
    const qint64 twice = punch("2026-03-02 08:02:00", "1");
    punch("2026-03-02 17:00:00", "3");

    const auto voided = admin->voidPunch(twice, QStringLiteral("pressed twice"));
    ASSERT_TRUE(voided.ok()) << voided.status.description().toStdString();
    EXPECT_EQ(timeSheetDay(), (QStringList{"08:00 IN", "17:00 OUT"}));

    // Takes the id of the correction, not that of the punch it voided.
    ASSERT_TRUE(admin->withdrawCorrection(voided.value, QStringLiteral("it was a second entry")).ok());
    EXPECT_EQ(timeSheetDay(), (QStringList{"08:00 IN", "08:02 IN", "17:00 OUT"}));
    EXPECT_EQ(corrections(), 2) << "a withdrawal is a correction of its own; nothing is deleted";
    const auto listed = admin->listCorrections({});
    ASSERT_EQ(listed.value.size(), 2);
    // The void keeps its row and is marked withdrawn; the withdrawal follows as the second row.
    EXPECT_TRUE(listed.value.at(0).withdrawn());
    EXPECT_EQ(listed.value.at(1).kind, CorrectionRecord::Kind::Withdraw);
}

TEST_P(CorrectionContract, AReplaceVoidsThePunchAndAddsItsRightTime)
{
    const qint64 wrong = punch("2026-03-02 07:58:00", "3");
    // Same minute, opposite direction: the punch read as OUT disappears and a single IN with a
    // star takes its place.
    ASSERT_TRUE(admin->replacePunch(wrong, naive("2026-03-02 07:58"), true, QStringLiteral("pressed OUT for IN")).ok());
    EXPECT_EQ(timeSheetDay(), QStringList{"07:58 IN*"});
}

TEST_P(CorrectionContract, RefusedCorrectionsWriteNothing)
{
    const qint64 in = punch("2026-03-02 08:00:00", "1");
    ASSERT_TRUE(admin->lockPeriod(QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("February paid")).ok());
    const auto voided = admin->voidPunch(in, QStringLiteral("test"));
    ASSERT_TRUE(voided.ok());
    const qint64 again = punch("2026-03-03 08:00:00", "1");
    // Taken after the lock and the void above, so only what the cases write is measured.
    const int correctionsBefore = corrections();
    const int auditBefore = auditEntries();

    struct Case
    {
        const char *name;
        std::function<DbStatus()> change;
        // Text the refusal must contain; null marks a case that must succeed.
        const char *message;
    };
    const QString reason = QStringLiteral("a reason");
    // The lambdas capture the locals by reference and run only in the loop below, one after
    // another on the same database. "voided twice" relies on the void made above, and a reason of
    // two blanks counts as none.
    const Case cases[] = {
        {"no reason", [&] { return admin->addPunch("10201", naive("2026-03-02 17:00"), false, "  ").status; },
         "needs a reason"},
        {"unknown employee", [&] { return admin->addPunch("99999", naive("2026-03-02 17:00"), false, reason).status; },
         "Employee 99999 does not exist"},
        {"unknown punch", [&] { return admin->voidPunch(987654, reason).status; }, "no punch number 987654"},
        {"same minute as a punch",
         [&] { return admin->addPunch("10201", naive("2026-03-03 08:00"), true, reason).status; },
         "has a punch at 2026-03-03 08:00"},
        {"inside a locked period",
         [&] { return admin->addPunch("10201", naive("2026-02-27 17:00"), false, reason).status; },
         "lies in the locked period"},
        {"voided twice", [&] { return admin->voidPunch(in, reason).status; }, "voided already"},
        {"replace onto a punch's minute",
         [&] { return admin->replacePunch(again, naive("2026-03-03 08:00"), true, reason).status; }, nullptr},
        {"withdrawal withdrawn", [&] { return admin->withdrawCorrection(424242, reason).status; },
         "no correction number 424242"},
        {"approval not needed", [&] { return admin->approveCorrection(voided.value); }, "needs no approval"},
    };
    // EXPECT lets the remaining cases run after one has failed.
    for (const Case &c : cases) {
        const DbStatus status = c.change();
        if (!c.message) {
            // Replacing a punch by its own minute is allowed: the punch it voids is not in the way.
            EXPECT_TRUE(status.ok()) << c.name << ": " << status.description().toStdString();
            continue;
        }
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_TRUE(status.description().contains(QLatin1String(c.message))) << c.name << ": "
                                                                             << status.description().toStdString();
    }
    // The void above makes 1 before the loop, so 2 are expected after it: a replace is a single
    // correction row with a single audit entry, although it both voids and adds.
    EXPECT_EQ(corrections(), correctionsBefore + 1) << "only the allowed replace was written";
    EXPECT_EQ(auditEntries(), auditBefore + 1);
}

TEST_P(CorrectionContract, ALockedPeriodRefusesCorrectionsUntilUnlockedWithAReason)
{
    const qint64 in = punch("2026-03-02 08:00:00", "1");
    const auto locked = admin->lockPeriod(QDate(2026, 3, 1), QDate(2026, 3, 15), QStringLiteral("paid"));
    ASSERT_TRUE(locked.ok()) << locked.status.description().toStdString();
    // 10 to 15 March would belong to both periods.
    EXPECT_FALSE(admin->lockPeriod(QDate(2026, 3, 10), QDate(2026, 3, 20), {}).ok()) << "overlapping";
    EXPECT_FALSE(admin->voidPunch(in, QStringLiteral("x")).ok());
    // Both ends of a period are locked whole days: 15 March 23:59 is refused, 16 March 00:00
    // accepted.
    EXPECT_FALSE(admin->addPunch("10201", naive("2026-03-15 23:59"), false, QStringLiteral("x")).ok()) << "last day";
    EXPECT_TRUE(admin->addPunch("10201", naive("2026-03-16 00:00"), true, QStringLiteral("x")).ok()) << "day after";

    // A blank reason is refused and leaves the lock in place, which is why the next call can still
    // succeed.
    EXPECT_FALSE(admin->unlockPeriod(locked.value, QStringLiteral(" ")).ok());
    ASSERT_TRUE(admin->unlockPeriod(locked.value, QStringLiteral("late sick note")).ok());
    EXPECT_FALSE(admin->unlockPeriod(locked.value, QStringLiteral("again")).ok());
    EXPECT_TRUE(admin->voidPunch(in, QStringLiteral("x")).ok());

    const auto periods = admin->listLockedPeriods();
    ASSERT_TRUE(periods.ok());
    // Unlocking keeps the period on record with its reason; it just no longer counts as locked.
    ASSERT_EQ(periods.value.size(), 1);
    EXPECT_FALSE(periods.value.first().locked());
    EXPECT_EQ(periods.value.first().unlockReason, QStringLiteral("late sick note"));
    EXPECT_EQ(periods.value.first().from, QDate(2026, 3, 1));
    // One lock and one unlock; the refused overlap, blank reason and second unlock leave no entry.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcAuditEntry WHERE Action IN ('period lock', 'period unlock')")),
              2);
}

TEST_P(CorrectionContract, ApprovalIsNeededFromAnotherPersonOnceTurnedOn)
{
    ASSERT_FALSE(admin->correctionApprovalRequired().value) << "off unless a site turns it on";
    ASSERT_TRUE(admin->setCorrectionApprovalRequired(true).ok());
    punch("2026-03-02 08:00:00", "1");
    const auto added = admin->addPunch("10201", naive("2026-03-02 17:00"), false, QStringLiteral("forgot"));
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(timeSheetDay(), QStringList{"08:00 IN"}) << "not in effect before approval";
    // An unapproved correction is stored and listed as pending although the time sheet leaves it
    // out.
    CorrectionFilter pending;
    pending.pendingOnly = true;
    EXPECT_EQ(admin->listCorrections(pending).value.size(), 1);

    const DbStatus own = admin->approveCorrection(added.value);
    EXPECT_FALSE(own.ok());
    EXPECT_TRUE(own.description().contains(QLatin1String("Nobody approves their own correction")))
        << own.description().toStdString();

    if (!embedded)
        return; // a second login's approval: the roles' tests on the server
    // A second administration on the same session, told apart by its user name alone, stands in
    // for another person. Approval through it puts the punch into the time sheet.
    SqlPayrollAdministration supervisor(*session, DatabaseSettings::Kind::Embedded);
    supervisor.setFileUserName(QStringLiteral("supervisor-on-desk-02"));
    ASSERT_TRUE(supervisor.approveCorrection(added.value).ok());
    EXPECT_EQ(timeSheetDay(), (QStringList{"08:00 IN", "17:00 OUT*"}));
    EXPECT_FALSE(supervisor.approveCorrection(added.value).ok()) << "approved already";
    const auto listed = admin->listCorrections({});
    EXPECT_EQ(listed.value.first().approvedBy, QStringLiteral("supervisor-on-desk-02"));
}

TEST_P(CorrectionContract, AChangeWhoseAuditEntryCannotBeWrittenIsNotMade)
{
    // The trigger makes every insert into the audit table fail, in each database's own dialect, so
    // the change and its entry must stand or fall together.
    if (embedded)
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tbcAuditEntry "
                            "BEGIN SELECT RAISE(ABORT, 'audit trail full'); END"));
    else {
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'audit trail full'; END $$"));
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tbcAuditEntry FOR EACH ROW EXECUTE FUNCTION refuse()"));
    }
    const auto added = admin->addPunch("10201", naive("2026-03-02 17:00"), false, QStringLiteral("forgot"));
    // Dropped before the first ASSERT, which could leave the test early with the trigger still in
    // the shared server database. The embedded one stays for the period check below.
    if (!embedded)
        exec(QStringLiteral("DROP TRIGGER refuse ON tbcAuditEntry"));
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.status.description().contains(QLatin1String("audit"))) << added.status.description().toStdString();
    // No correction row may remain once its audit entry was refused.
    EXPECT_EQ(corrections(), 0);
    if (embedded) {
        EXPECT_FALSE(admin->lockPeriod(QDate(2026, 1, 1), QDate(2026, 1, 31), {}).ok());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcLockedPeriod")), 0);
    }
}

TEST_P(CorrectionContract, TheAuditTrailIsReadByPeriodAndRecordsExports)
{
    ASSERT_TRUE(admin->recordAudit(QStringLiteral("export"), QStringLiteral("timesheet 2026-03-01..2026-03-15"),
                                   {}, {}, {{QStringLiteral("format"), QStringLiteral("csv")}})
                    .ok());
    AuditFilter today;
    today.from = today.to = QDate::currentDate();
    const auto entries = admin->auditEntries(today);
    ASSERT_TRUE(entries.ok()) << entries.status.description().toStdString();
    ASSERT_FALSE(entries.value.isEmpty());
    EXPECT_EQ(entries.value.last().action, QStringLiteral("export"));
    AuditFilter yesterday;
    // Two days back leaves a full day between this filter and the entry just written.
    yesterday.from = yesterday.to = QDate::currentDate().addDays(-2);
    EXPECT_TRUE(admin->auditEntries(yesterday).value.isEmpty());
    // A period that ends before it starts is an error, not an empty result.
    AuditFilter backwards;
    backwards.from = QDate(2026, 3, 2);
    backwards.to = QDate(2026, 3, 1);
    EXPECT_FALSE(admin->auditEntries(backwards).ok());
}

// Runs each test once per kind. The strings are the keys passed to the backend factory and also
// the test name suffixes, so they must stay plain letters and digits.
INSTANTIATE_TEST_SUITE_P(Backends, CorrectionContract, ::testing::Values("embedded", "postgresql"),
                         [](const auto &p) { return std::string(p.param); });

} // namespace
