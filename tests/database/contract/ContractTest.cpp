// The PAYROLL contract: every procedure and query the kiosk uses, with the same
// arguments, result columns and refusals on every backend. Runs against the
// embedded file always and against PostgreSQL whenever a server is given.
#include "database/ConnectionRule.h"
#include "database/contract/PayrollUnderTest.h"
#include "database/ControlCode.h"
#include "database/SqlTimeKeepingDatabase.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>
#include <map>

namespace {

// The backends live for the whole test run (one server database per process).
class Backends : public ::testing::Environment
{
public:
    // Returns the backend of this kind, making it on first use. When making it fails with a
    // reason, the reason is kept, and later calls hand it back through why instead of trying
    // again, so an unreachable server costs one attempt and not one per test. The pointer is
    // borrowed: s_backends owns the object until TearDown.
    static PayrollUnderTest *get(const QString &kind, QString *why)
    {
        auto &slot = s_backends[kind];
        if (!slot.backend && s_why[kind].isEmpty())
            slot.backend = PayrollUnderTest::make(kind, &s_why[kind]);
        *why = s_why[kind];
        return slot.backend.get();
    }
    // gtest calls this after the tests have run, so the backends are destroyed while the program
    // is still fully alive rather than during static destruction.
    void TearDown() override { s_backends.clear(); }

private:
    struct Slot
    {
        std::unique_ptr<PayrollUnderTest> backend;
    };
    // Static because the fixture reaches the backends through the static get, without having the
    // registered environment object at hand.
    static inline std::map<QString, Slot> s_backends;
    static inline std::map<QString, QString> s_why;
};
// Registers the environment during static initialisation, before the tests are run. gtest takes
// ownership of the object, so it must not be deleted here; the pointer exists just to have
// something to initialise.
[[maybe_unused]] ::testing::Environment *const kBackends = ::testing::AddGlobalTestEnvironment(new Backends);

// The computer name the fixture's own session is opened with. Procedures that depend on the
// calling computer see this one unless a test opens another session.
const QString kHost = QStringLiteral("kiosk-01");
const QString kSaveProc = QStringLiteral("proc_TIMEKEEPING_SaveHandPunch");

// Fixture for tests that run once per backend name. The backend outlives the single test, so a
// clean start comes from the reset in SetUp and not from a new database.
class PayrollContract : public ::testing::TestWithParam<const char *>
{
protected:
    // The order matters: get the backend, reset it, open a session, and then fill in the rows the
    // tests rely on. Without a backend the test is skipped with the stored reason instead of
    // failing.
    void SetUp() override
    {
        QString why;
        backend = Backends::get(QString::fromLatin1(GetParam()), &why);
        if (!backend)
            GTEST_SKIP() << why.toStdString();
        // Clears what earlier tests left in the shared backend. It runs before this test opens its
        // session.
        const DbStatus reset = backend->reset();
        ASSERT_TRUE(reset.ok()) << reset.description().toStdString();
        session = openAs(kHost, &state);
        ASSERT_NE(session, nullptr);
        // db works on the connection in state, the same one session points to, so rows written
        // through exec are seen by db and the other way round.
        db = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(state));
        exec("INSERT INTO tbcDepartment (Code, Description) VALUES ('ACC', 'Accounting')");
        // The two employees differ on purpose. 10201 has a middle name, a known department and
        // machine number 5001; 10202 has no middle name, a department code without a row in
        // tbcDepartment, and no machine number.
        addEmployee("10201", "Cruz", "Ana", QStringLiteral("Reyes"), QStringLiteral("ACC"), QStringLiteral("5001"));
        addEmployee("10202", "Santos", "Ben", QVariant(), QStringLiteral("NOPE"), QVariant());
    }

    // Opens a further session as the given computer. The ConnectionState passed in owns it, so the
    // returned pointer is valid as long as that state keeps the connection. It uses EXPECT rather
    // than ASSERT because ASSERT cannot be used in a function that returns a value; callers test
    // the pointer for null themselves.
    DbSession *openAs(const QString &host, ConnectionState *into)
    {
        auto opened = backend->open(host);
        EXPECT_TRUE(opened.ok()) << opened.status.description().toStdString();
        into->DbConnection = std::move(opened.value);
        return into->DbConnection.get();
    }

    // Runs set-up SQL through the session interface, so the same text with question marks has to
    // work on both backends. A failing ASSERT ends this helper and not the calling test.
    void exec(const char *text, const QVariantList &values = {})
    {
        const auto result = session->query(QString::fromLatin1(text), values);
        ASSERT_TRUE(result.ok()) << text << ": " << result.status.description().toStdString();
    }

    // Invalid QVariants are passed on as NULL, which the lookup tests need to tell NULL from empty
    // text.
    void addEmployee(const char *empNum, const char *last, const char *first, const QVariant &middle,
                     const QVariant &department, const QVariant &machineNum, const char *table = "tbpMaster")
    {
        // A table name cannot be a bound value, so it is put into the text. That is acceptable for
        // the literals the tests pass; the other values are bound.
        const QString text = QStringLiteral("INSERT INTO %1 (empnum, MachineNum, Lastname, Firstname, MiddleName, "
                                            "DepartmentCode) VALUES (?, ?, ?, ?, ?, ?)")
                                 .arg(QLatin1String(table));
        const auto result = session->query(text, {QString::fromLatin1(empNum), machineNum, QString::fromLatin1(last),
                                                  QString::fromLatin1(first), middle, department});
        ASSERT_TRUE(result.ok()) << result.status.description().toStdString();
    }

    // Keeps the text, the type and the control code consistent, so a test that wants a
    // disagreement has to change a field afterwards.
    static HandPunch punch(const QString &empNum, const QDateTime &at, const QString &code)
    {
        return {empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code, ControlCode::make(code, at),
                QStringLiteral("T01")};
    }

    // For punches that must be accepted: a refusal here fails the test with the backend's own
    // text.
    void save(const QString &empNum, const QDateTime &at, const QString &code)
    {
        const DbStatus saved = db->saveHandPunch(punch(empNum, at, code));
        ASSERT_TRUE(saved.ok()) << saved.description().toStdString();
    }

    int punchCount()
    {
        const auto rows = session->query(QStringLiteral("SELECT count(*) AS n FROM tbcHandPunch"), {});
        EXPECT_TRUE(rows.ok()) << rows.status.description().toStdString();
        return rows.value.value(0, 0).toInt();
    }

    // A moment in December 2026. Fixed dates make weekdays and period limits predictable: the 14th
    // is a Monday. Being static, it can be called from lambdas that capture nothing.
    static QDateTime at(int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
    }

    // Borrowed from Backends, which outlives the fixture. The members below are destroyed in
    // reverse order, so db goes before the connection that state owns.
    PayrollUnderTest *backend = nullptr;
    ConnectionState state;
    DbSession *session = nullptr;
    std::unique_ptr<SqlTimeKeepingDatabase> db;
};

TEST_P(PayrollContract, TerminalIsRecognisedByTheCallingComputer)
{
    EXPECT_TRUE(db->searchComputerName().value.isEmpty()) << "nothing registered yet";
    // The rows are inserted one by one so that their order is certain: T01 must be registered
    // before T02.
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('other', 'X')");
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('KIOSK-01', 'T01')");
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('kiosk-01', 'T02')");
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('kiosk-02', '')");
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('kiosk-03', NULL)");

    struct Case
    {
        const char *host;
        int rows;
        // An invalid QVariant stands for NULL here, which the check at the end of the loop turns
        // into the expected isNull.
        QVariant firstSaveAs;
    };
    const Case cases[] = {
        {"kiosk-01", 2, QStringLiteral("T01")}, // case-insensitive, the first row first
        {"kiosk-02", 1, QStringLiteral("")},    // empty text stays empty text
        {"kiosk-03", 1, QVariant()},            // NULL stays NULL
        {"kiosk-04", 0, QVariant()},            // not registered
    };
    for (const Case &c : cases) {
        ConnectionState other;
        // The call takes no argument for the computer, so a case can choose its host just by
        // opening a session under that name.
        ASSERT_NE(openAs(QString::fromLatin1(c.host), &other), nullptr);
        const auto rows = SqlTimeKeepingDatabase(ConnectionRule(other)).searchComputerName();
        ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
        ASSERT_EQ(rows.value.rowCount(), c.rows) << c.host;
        // Without a row there is no cell to compare, as for kiosk-04.
        if (c.rows > 0) {
            EXPECT_EQ(rows.value.value(0, QStringLiteral("SaveAs")), c.firstSaveAs) << c.host;
            EXPECT_EQ(rows.value.isNull(0, QStringLiteral("SaveAs")), !c.firstSaveAs.isValid()) << c.host;
        }
    }
}

TEST_P(PayrollContract, SaveRefusesWhatIsNotAValidPunchAndSavesNothing)
{
    const QDateTime when = at(15, 7, 30, 5);
    // Numbers are compared exactly: in full (never by a prefix the width of the column) and with case.
    addEmployee("12345678901234567890", "Long", "Number", QVariant(), QVariant(), QVariant());
    // Stored in upper case so that the "ab12" case below fails if a backend compares numbers
    // without regard to case.
    addEmployee("AB12", "Upper", "Case", QVariant(), QVariant(), QVariant());
    struct Case
    {
        const char *fault;
        HandPunch punch;
        const char *says = ""; // part of the message, where the contract fixes it
    };
    // The unchanged punch is also saved at the end, which shows that the cases below fail because
    // of their change and not because of their base.
    HandPunch good = punch(QStringLiteral("10201"), when, QStringLiteral("1"));
    // Returns a copy of the good punch with one field changed. The other fields stay, so a changed
    // date or type still carries the control code of the original.
    auto with = [&](auto change) {
        HandPunch p = good;
        change(p);
        return p;
    };
    // The date cases go from a wrong layout, such as ISO or a one-digit hour, to a right layout
    // with an impossible value, such as 30 February or hour 24. The number cases go from blank and
    // unknown to near misses of stored numbers.
    const Case cases[] = {
        {"empty employee number", with([](HandPunch &p) { p.empNum = QStringLiteral("  "); })},
        {"unknown employee", with([](HandPunch &p) { p.empNum = QStringLiteral("99999"); })},
        {"number pasted as SQL", with([](HandPunch &p) { p.empNum = QStringLiteral("1'; DELETE FROM tbpMaster; --"); })},
        {"day-first date", with([](HandPunch &p) { p.dateTime = QStringLiteral("15/12/2026 07:30:05"); })},
        {"ISO date", with([](HandPunch &p) { p.dateTime = QStringLiteral("2026-12-15 07:30:05"); })},
        {"one-digit hour", with([](HandPunch &p) { p.dateTime = QStringLiteral("12/15/2026 7:30:05"); })},
        {"no such day", with([](HandPunch &p) { p.dateTime = QStringLiteral("02/30/2026 07:30:05"); })},
        {"hour 24", with([](HandPunch &p) { p.dateTime = QStringLiteral("12/15/2026 24:00:00"); })},
        {"transaction VERIFY", with([](HandPunch &p) { p.transType = QStringLiteral("5"); })},
        {"control code of another time", with([](HandPunch &p) {
             // One second after the good punch's 07:30:05, so the code is well formed but belongs
             // to another moment.
             p.controlCode = ControlCode::make(QStringLiteral("1"), at(15, 7, 30, 6));
         })},
        {"control code of another type", with([](HandPunch &p) {
             // The same moment as the good punch but made for type 3, while the punch itself says
             // type 1.
             p.controlCode = ControlCode::make(QStringLiteral("3"), at(15, 7, 30, 5));
         })},
        {"empty control code", with([](HandPunch &p) { p.controlCode.clear(); })},
        {"control code with a trailing blank", with([](HandPunch &p) { p.controlCode += QLatin1Char(' '); }),
         "does not agree with the punch"},
        {"number one longer than a known one", with([](HandPunch &p) { p.empNum = QStringLiteral("123456789012345678901"); }),
         "is not in the employee masters"},
        {"number in another case", with([](HandPunch &p) { p.empNum = QStringLiteral("ab12"); }),
         "is not in the employee masters"},
        {"full-width digits in the time", with([](HandPunch &p) {
             // U+FF13 and U+FF10 are the full-width digits 3 and 0, so the text looks like
             // 07:30:05. A backend whose digit test accepts all Unicode digits would let it
             // through; the contract wants plain ASCII digits.
             p.dateTime = QStringLiteral("12/15/2026 07:") + QChar(0xFF13) + QChar(0xFF10) + QStringLiteral(":05");
         }),
         "is not of the form MM/dd/yyyy HH:mm:ss"},
        {"full-width digits in the date", with([](HandPunch &p) {
             // U+FF11 is the full-width 1, so the date looks like 12/15/2026.
             p.dateTime = QStringLiteral("12/") + QChar(0xFF11) + QStringLiteral("5/2026 07:30:05");
         }),
         "is not of the form MM/dd/yyyy HH:mm:ss"},
    };
    // All cases run even when one fails, because EXPECT goes on, and the case name in the message
    // tells which one it was.
    for (const Case &c : cases) {
        const DbStatus saved = db->saveHandPunch(c.punch);
        EXPECT_FALSE(saved.ok()) << c.fault;
        EXPECT_FALSE(saved.description().isEmpty()) << c.fault;
        EXPECT_TRUE(saved.description().contains(QLatin1String(c.says))) << c.fault << ": "
                                                                          << saved.description().toStdString();
    }
    // The count covers all cases at once: a refusal that had still stored its row would show here.
    EXPECT_EQ(punchCount(), 0);
    // The employee is still there, so the DELETE pasted into a number was handled as text and not
    // run.
    EXPECT_EQ(db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("10201")).value.rowCount(),
              1);

    // The good punch, by number and by the machine number some sites type.
    EXPECT_TRUE(db->saveHandPunch(good).ok());
    // 5001 is the machine number of 10201. It is accepted in place of the employee number, and the
    // punch is new because it has another type.
    EXPECT_TRUE(db->saveHandPunch(punch(QStringLiteral("5001"), when, QStringLiteral("3"))).ok());
    EXPECT_EQ(punchCount(), 2);
}

// The punch identity: an id is stored once however often it is sent, and the answer says so.
TEST_P(PayrollContract, APunchIdIsStoredOnceAndCanBeAskedFor)
{
    const QString id = QStringLiteral("6f1c4a0e-9d2b-4c55-8a7e-0d0b6f0e2a11");
    HandPunch p = punch(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    p.punchId = id;
    const auto before = db->handPunchStored(id);
    ASSERT_TRUE(before.ok()) << before.status.description().toStdString();
    EXPECT_FALSE(before.value);
    // Stands for a sender that repeats itself because it got no answer: all three sends must
    // report success, yet one row is stored.
    for (int sent = 0; sent < 3; ++sent) {
        const DbStatus saved = db->saveHandPunch(p);
        EXPECT_TRUE(saved.ok()) << saved.description().toStdString();
    }
    EXPECT_EQ(punchCount(), 1);
    EXPECT_TRUE(db->handPunchStored(id).value);
    EXPECT_TRUE(db->handPunchStored(id.toUpper()).value) << "the id is a UUID, not text";
    const auto row = session->query(QStringLiteral("SELECT PunchId FROM tbcHandPunch"), {});
    // Lower case on this side because the contract leaves open in which case a backend returns the
    // UUID.
    EXPECT_EQ(row.value.value(0, 0).toString().toLower(), id);

    // Another id is another punch; a punch without an id goes through the procedure of old.
    p.punchId = QStringLiteral("7f1c4a0e-9d2b-4c55-8a7e-0d0b6f0e2a11");
    // Same employee, time and type as before: the new id alone makes it a separate punch.
    EXPECT_TRUE(db->saveHandPunch(p).ok());
    // Calls the procedure without the id argument directly, with the same five values. It is not
    // held back as a repeat either, which makes three rows: first id, second id, no id.
    EXPECT_TRUE(session->executeProcedure(kSaveProc, {p.empNum, p.dateTime, p.transType, p.controlCode, p.terminal}).ok());
    EXPECT_EQ(punchCount(), 3);

    // A refused punch with an id is refused as without one, and stays unstored.
    HandPunch refused = punch(QStringLiteral("99999"), at(15, 7, 31), QStringLiteral("1"));
    refused.punchId = QStringLiteral("8f1c4a0e-9d2b-4c55-8a7e-0d0b6f0e2a11");
    const DbStatus saved = db->saveHandPunch(refused);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.description().contains(QLatin1String("is not in the employee masters")))
        << saved.description().toStdString();
    // A refusal must not leave the id behind, or a corrected punch sent again under it would be
    // taken for one already stored.
    EXPECT_FALSE(db->handPunchStored(refused.punchId).value);
    EXPECT_EQ(punchCount(), 3);
}

TEST_P(PayrollContract, APunchIdThatIsNoUuidIsRefused)
{
    // The procedures are called by name on the session, so a bad id reaches the backend itself and
    // the backend has to refuse it.
    const QString saveWithId = QStringLiteral("proc_TIMEKEEPING_SaveHandPunchWithId");
    const QString stored = QStringLiteral("proc_TIMEKEEPING_HandPunchIdStored");
    const HandPunch p = punch(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    // The second value is 32 hex digits without hyphens followed by an x, so it fails if a backend
    // checks the beginning alone. The third would empty the table if it were pasted into the
    // command.
    for (const QString &bad : {QStringLiteral("nope"), QStringLiteral("6f1c4a0e9d2b4c558a7e0d0b6f0e2a11x"),
                               QStringLiteral("'; DELETE FROM tbcHandPunch; --")}) {
        const DbStatus saved = session->executeProcedure(
            saveWithId, {p.empNum, p.dateTime, p.transType, p.controlCode, p.terminal, bad});
        EXPECT_TRUE(saved.description().contains(QLatin1String("is not a UUID"))) << saved.description().toStdString();
        // Asking for a bad id must fail as well; answering "not stored" would hide the caller's
        // mistake.
        const auto asked = session->callProcedure(stored, {bad});
        EXPECT_TRUE(asked.status.description().contains(QLatin1String("is not a UUID")))
            << asked.status.description().toStdString();
    }
    // An empty id has its own message and is not taken as a punch without an id.
    const DbStatus empty = session->executeProcedure(
        saveWithId, {p.empNum, p.dateTime, p.transType, p.controlCode, p.terminal, QString()});
    EXPECT_TRUE(empty.description().contains(QLatin1String("The punch id is empty."))) << empty.description().toStdString();
    EXPECT_EQ(punchCount(), 0);
}

TEST_P(PayrollContract, SaveStoresTheTextItWasGivenWithoutInterpretingIt)
{
    HandPunch p = punch(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    // The quote, semicolon, dashes and brace are characters that could end or alter a command if
    // the value were pasted into it.
    p.terminal = QStringLiteral("T'01; --}");
    ASSERT_TRUE(db->saveHandPunch(p).ok());
    const auto last = db->getEmployeeLastHandPunch(QStringLiteral("10201"));
    ASSERT_TRUE(last.ok()) << last.status.description().toStdString();
    // Read back through the last-punch query, the text must be the same character for character.
    EXPECT_EQ(last.value.value(0, QStringLiteral("Terminal")).toString(), p.terminal);
}

TEST_P(PayrollContract, LastPunchIsTheLatestByTimeNotByEntry)
{
    // An employee without punches is an empty result, not an error.
    const auto none = db->getEmployeeLastHandPunch(QStringLiteral("10201"));
    ASSERT_TRUE(none.ok()) << none.status.description().toStdString();
    EXPECT_TRUE(none.value.isEmpty());

    // The later punch, 17:05:09, is entered first and 07:30 second, so a backend that goes by
    // entry order would return 07:30. The still later punch of 10202 must not count for 10201.
    save(QStringLiteral("10201"), at(15, 17, 5, 9), QStringLiteral("3"));
    save(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    save(QStringLiteral("10202"), at(16, 8, 0), QStringLiteral("1"));

    // Blanks around the typed number are ignored.
    const auto last = db->getEmployeeLastHandPunch(QStringLiteral(" 10201 "));
    ASSERT_TRUE(last.ok());
    ASSERT_EQ(last.value.rowCount(), 1);
    EXPECT_EQ(last.value.value(0, QStringLiteral("Transdate")).toDateTime(), at(15, 17, 5, 9));
    EXPECT_EQ(last.value.value(0, QStringLiteral("TransType")).toString(), QStringLiteral("3"));
}

TEST_P(PayrollContract, RecentLogsOfThePeriodNewestFirstWithNames)
{
    save(QStringLiteral("10201"), at(14, 7, 0), QStringLiteral("1"));  // outside, before
    save(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    save(QStringLiteral("10202"), at(15, 7, 45), QStringLiteral("1"));
    save(QStringLiteral("5001"), at(16, 23, 59, 59), QStringLiteral("3")); // last second of the to-date
    save(QStringLiteral("10201"), at(17, 0, 0), QStringLiteral("1"));  // outside, after

    struct Case
    {
        const char *what;
        const char *empNum;
        // In the order the rows must come, newest first, so the comparison checks filter and order
        // together.
        QStringList expectedNumbers;
    };
    // For everybody the order is 5001 on the 16th at 23:59:59, then 10202 at 07:45 and 10201 at
    // 07:30 on the 15th. Asking for 10201 gives one row: the punch made under machine number 5001
    // is logged under that number and is not added.
    const Case cases[] = {
        {"everybody", "", {"5001", "10202", "10201"}},
        {"one employee", "10201", {"10201"}},
        {"number with blanks", " 10202 ", {"10202"}},
        {"nobody", "77777", {}},
    };
    for (const Case &c : cases) {
        // Both dates belong to the period, so the last second of the 16th is in and midnight of
        // the 17th is out.
        const auto rows = db->getEmployeeLogs2(QString::fromLatin1(c.empNum), QStringLiteral("12/15/2026"),
                                               QStringLiteral("12/16/2026"));
        ASSERT_TRUE(rows.ok()) << c.what << ": " << rows.status.description().toStdString();
        QStringList numbers;
        for (int r = 0; r < rows.value.rowCount(); ++r)
            numbers << rows.value.value(r, 3).toString();
        EXPECT_EQ(numbers, c.expectedNumbers) << c.what;
    }

    const auto all = db->getEmployeeLogs2(QString(), QStringLiteral("12/15/2026"), QStringLiteral("12/16/2026"));
    ASSERT_EQ(all.value.rowCount(), 3);
    ASSERT_EQ(all.value.columnCount(), 5);
    // By position: date, time, type, number, name.
    EXPECT_EQ(all.value.value(0, 0).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(all.value.value(0, 1).toTime(), QTime(23, 59, 59));
    EXPECT_EQ(all.value.value(0, 2).toString(), QStringLiteral("OUT"));
    EXPECT_TRUE(all.value.isNull(0, 4)) << "5001 is a machine number, not in the payroll master";
    EXPECT_EQ(all.value.value(1, 2).toString(), QStringLiteral("IN"));
    // Santos has no middle name, and the name then ends after the first name, with no stray
    // initial, point or blank.
    EXPECT_EQ(all.value.value(1, 4).toString(), QStringLiteral("Santos, Ben"));
    EXPECT_EQ(all.value.value(2, 4).toString(), QStringLiteral("Cruz, Ana R."));
}

TEST_P(PayrollContract, ExtremeDatesKeepTheirDigitsAndTheirDays)
{
    // Year 999 tests the padding to four digits: the code starts with type 1 and then 09990301.
    const QDateTime early(QDate(999, 3, 1), QTime(7, 0, 5));
    const QDateTime late(QDate(9999, 12, 31), QTime(23, 59, 59));
    // The control code keeps the year's leading zero.
    EXPECT_TRUE(ControlCode::make(QStringLiteral("1"), early).startsWith(QLatin1String("109990301")));
    save(QStringLiteral("10201"), early, QStringLiteral("1"));
    save(QStringLiteral("10201"), late, QStringLiteral("3"));

    // The last day there is as the to-date, both ends included.
    const auto rows = db->getEmployeeLogs2(QStringLiteral("10201"), QStringLiteral("01/01/0001"), QStringLiteral("12/31/9999"));
    ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
    ASSERT_EQ(rows.value.rowCount(), 2);
    EXPECT_EQ(rows.value.value(0, 0).toDate(), late.date());
    EXPECT_EQ(rows.value.value(0, 1).toTime(), late.time());
    EXPECT_EQ(rows.value.value(1, 0).toDate(), early.date());

    // Days long before 1900 are named too.
    ASSERT_TRUE(db->dtrInqueryInitialized(QStringLiteral("10201"), QStringLiteral("01/01/0999"),
                                          QStringLiteral("12/31/9999"))
                    .ok());
    const auto record = db->dtrInquery(QStringLiteral("10201"));
    ASSERT_TRUE(record.ok()) << record.status.description().toStdString();
    // The TIME IN and the TIME OUT after it make one pair, on the day of the TIME IN.
    ASSERT_EQ(record.value.rowCount(), 1);
    // The expected name is worked out by Qt in English, whatever the locale of the machine, so
    // both backends have to agree with Qt's calendar for the year 999.
    EXPECT_EQ(record.value.value(0, QStringLiteral("Day")).toString(),
              QLocale(QLocale::English).dayName(early.date().dayOfWeek()));
    EXPECT_EQ(record.value.value(0, QStringLiteral("Time In")), QVariant(early.time()));
    // The OUT lies thousands of years after the IN and still closes it: pairing follows the
    // sequence of the punches and not the day.
    EXPECT_EQ(record.value.value(0, QStringLiteral("Time Out")), QVariant(late.time()));
}

TEST_P(PayrollContract, LookupsByNumberMatchTheWholeNumberExactly)
{
    addEmployee("12345678901234567890", "Long", "Number", QVariant(), QVariant(), QVariant());
    save(QStringLiteral("12345678901234567890"), at(15, 7, 30), QStringLiteral("1"));
    // Near misses of the stored 20-digit number: one digit more, one digit less, and a letter
    // added. A value cut to 20 characters would turn the first and the third into a match.
    for (const char *other : {"123456789012345678901", "1234567890123456789", "12345678901234567890x"}) {
        const auto last = db->getEmployeeLastHandPunch(QString::fromLatin1(other));
        ASSERT_TRUE(last.ok()) << other;
        EXPECT_TRUE(last.value.isEmpty()) << other;
        // The period is the very day of the stored punch, so an empty result can come from the
        // number alone.
        const auto logs = db->getEmployeeLogs2(QString::fromLatin1(other), QStringLiteral("12/15/2026"),
                                               QStringLiteral("12/15/2026"));
        ASSERT_TRUE(logs.ok()) << other;
        EXPECT_TRUE(logs.value.isEmpty()) << other;
    }
    // The exact number still finds its punch, so the empty answers above do not come from a
    // missing row.
    EXPECT_EQ(db->getEmployeeLastHandPunch(QStringLiteral("12345678901234567890")).value.rowCount(), 1);
}

TEST_P(PayrollContract, RecentLogsRefuseAPeriodNotWrittenMonthFirst)
{
    // Each pair has one bad date: ISO layout, 16 as a month, an empty from-date and a two-digit
    // year. The refusal must come for either end of the period.
    const char *const periods[][2] = {{"2026-12-15", "12/16/2026"}, {"12/15/2026", "16/12/2026"},
                                      {"", "12/16/2026"}, {"12/15/2026", "12/16/26"}};
    for (const auto &period : periods) {
        const auto rows = db->getEmployeeLogs2(QString(), QString::fromLatin1(period[0]), QString::fromLatin1(period[1]));
        EXPECT_FALSE(rows.ok()) << period[0] << " - " << period[1];
    }
}

TEST_P(PayrollContract, RecentLogsStopAtFiftyNewest)
{
    // 51 punches of the same day, one a minute from 06:00; the oldest one is left out, for
    // everybody and for the one employee alike.
    for (int i = 0; i < 51; ++i)
        save(QStringLiteral("10201"), at(15, 6, 0).addSecs(60 * i), i % 2 ? QStringLiteral("3") : QStringLiteral("1"));
    for (const QString &empNum : {QString(), QStringLiteral("10201")}) {
        const auto rows = db->getEmployeeLogs2(empNum, QStringLiteral("12/15/2026"), QStringLiteral("12/15/2026"));
        ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
        ASSERT_EQ(rows.value.rowCount(), 50) << empNum.toStdString();
        // The newest is i = 50, which is 3000 seconds after 06:00, so 06:50. Fifty rows down from
        // there end at 06:01, and the 06:00 punch is cut.
        EXPECT_EQ(rows.value.value(0, 1).toTime(), at(15, 6, 0).addSecs(60 * 50).time());
        EXPECT_EQ(rows.value.value(49, 1).toTime(), QTime(6, 1));
    }
}

TEST_P(PayrollContract, InquiryPairsPunchesPerAskingComputer)
{
    // Together these give three rows in the period: the 14th with just an OUT, the 15th complete,
    // and the 16th with just an IN. The IN on the 20th is left out by the to-date.
    save(QStringLiteral("10201"), at(14, 17, 0), QStringLiteral("3"));  // an OUT without IN
    save(QStringLiteral("10201"), at(15, 7, 30), QStringLiteral("1"));
    save(QStringLiteral("10201"), at(15, 17, 15), QStringLiteral("3"));
    save(QStringLiteral("10201"), at(16, 7, 45), QStringLiteral("1"));  // an IN still open
    save(QStringLiteral("10201"), at(20, 7, 45), QStringLiteral("1"));  // after the period

    // dtrInquery takes no period; it reads what this call has prepared, so this has to come first.
    ASSERT_TRUE(db->dtrInqueryInitialized(QStringLiteral("10201"), QStringLiteral("12/01/2026"),
                                          QStringLiteral("12/16/2026"))
                    .ok());
    // Preparing twice replaces, never doubles.
    ASSERT_TRUE(db->dtrInqueryInitialized(QStringLiteral("10201"), QStringLiteral("12/01/2026"),
                                          QStringLiteral("12/16/2026"))
                    .ok());
    const auto rows = db->dtrInquery(QStringLiteral("10201"));
    ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
    ASSERT_EQ(rows.value.columnCount(), 4);
    // Compared in lower case because the contract does not fix the case of this column name.
    EXPECT_EQ(rows.value.columns().at(0).toLower(), QStringLiteral("date"));
    ASSERT_TRUE(rows.value.hasColumn(QStringLiteral("Time In")));
    ASSERT_TRUE(rows.value.hasColumn(QStringLiteral("Time Out")));

    // One expected line of the record, with an invalid QVariant where a time is missing.
    struct Row
    {
        QDate date;
        const char *day;
        QVariant in;
        QVariant out;
    };
    const Row expected[] = {
        {QDate(2026, 12, 14), "Monday", QVariant(), QTime(17, 0)},
        {QDate(2026, 12, 15), "Tuesday", QTime(7, 30), QTime(17, 15)},
        {QDate(2026, 12, 16), "Wednesday", QTime(7, 45), QVariant()},
    };
    ASSERT_EQ(rows.value.rowCount(), int(std::size(expected)));
    // The loop is bounded by the result, which is in step with the expected array because the
    // ASSERT on the row count comes first.
    for (int r = 0; r < rows.value.rowCount(); ++r) {
        EXPECT_EQ(rows.value.value(r, 0).toDate(), expected[r].date) << r;
        EXPECT_EQ(rows.value.value(r, QStringLiteral("Day")).toString(), QString::fromLatin1(expected[r].day)) << r;
        EXPECT_EQ(rows.value.value(r, QStringLiteral("Time In")), expected[r].in) << r;
        EXPECT_EQ(rows.value.value(r, QStringLiteral("Time Out")), expected[r].out) << r;
    }

    // Another computer has prepared nothing for this employee.
    ConnectionState other;
    // Same database and same employee but another computer name. The prepared record belongs to
    // the computer that asked for it, so two kiosks cannot overwrite each other's inquiry.
    ASSERT_NE(openAs(QStringLiteral("kiosk-02"), &other), nullptr);
    const auto elsewhere = SqlTimeKeepingDatabase(ConnectionRule(other)).dtrInquery(QStringLiteral("10201"));
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_TRUE(elsewhere.value.isEmpty());

    // The preparation refuses an ISO date, so a wrong period shows up here and not as an empty
    // record later.
    EXPECT_FALSE(db->dtrInqueryInitialized(QStringLiteral("10201"), QStringLiteral("2026-12-01"),
                                           QStringLiteral("12/16/2026"))
                     .ok());
}

TEST_P(PayrollContract, LookupJoinsTheDepartmentAndKeepsNullApartFromEmpty)
{
    // The length is passed because the third byte is zero and would end a C string there.
    const QByteArray photo("\xff\xd8\x00 not really a jpeg \x00\xff", 22);
    exec("UPDATE tbpMaster SET Photo = ? WHERE empnum = '10201'", {photo});
    // This employee goes into tbcMaster while the other two are in tbpMaster, so a lookup in the
    // wrong table shows up in both directions.
    addEmployee("10203", "Lim", "Carla", QStringLiteral(""), QVariant(), QStringLiteral("5003"), "tbcMaster");

    struct Case
    {
        EmployeeTable table;
        EmployeeKey key;
        const char *typed;
        int rows;
        const char *department;
        QVariant middle;
    };
    // A case picks the table, the key column and the typed text. An unknown department code and a
    // NULL one must both give a row with an empty department, while the middle name keeps NULL
    // apart from empty text.
    const Case cases[] = {
        {EmployeeTable::tbpMaster, EmployeeKey::empnum, "10201", 1, "Accounting", QStringLiteral("Reyes")},
        {EmployeeTable::tbpMaster, EmployeeKey::MachineNum, "5001", 1, "Accounting", QStringLiteral("Reyes")},
        {EmployeeTable::tbpMaster, EmployeeKey::empnum, "10202", 1, "", QVariant()},  // unknown department
        {EmployeeTable::tbcMaster, EmployeeKey::empnum, "10203", 1, "", QStringLiteral("")},  // no department
        {EmployeeTable::tbcMaster, EmployeeKey::empnum, "10201", 0, "", QVariant()},
        {EmployeeTable::tbpMaster, EmployeeKey::empnum, "10201' OR '1'='1", 0, "", QVariant()},
    };
    for (const Case &c : cases) {
        const auto rows = db->lookupEmployee(c.table, c.key, QString::fromLatin1(c.typed));
        ASSERT_TRUE(rows.ok()) << c.typed << ": " << rows.status.description().toStdString();
        ASSERT_EQ(rows.value.rowCount(), c.rows) << c.typed;
        // The remaining checks read row 0, which a case without a match does not have.
        if (!c.rows)
            continue;
        EXPECT_EQ(rows.value.value(0, QStringLiteral("Department")).toString(), QString::fromLatin1(c.department));
        // toString gives an empty string for NULL too, so the null check is needed beside the
        // comparison above.
        EXPECT_FALSE(rows.value.isNull(0, QStringLiteral("Department"))) << c.typed;
        EXPECT_EQ(rows.value.value(0, QStringLiteral("MiddleName")), c.middle) << c.typed;
        EXPECT_TRUE(rows.value.hasColumn(QStringLiteral("Lastname")));
        EXPECT_TRUE(rows.value.hasColumn(QStringLiteral("Firstname")));
    }
    const auto withPhoto = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("10201"));
    EXPECT_EQ(withPhoto.value.value(0, QStringLiteral("Photo")).toByteArray(), photo);
    const auto withoutPhoto = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("10202"));
    // 10202 never got a photo: the result must be NULL and not an empty byte array.
    EXPECT_TRUE(withoutPhoto.value.isNull(0, QStringLiteral("Photo")));
}

TEST_P(PayrollContract, FingerprintsComeBackByteForByte)
{
    QByteArray first(300, '\0');
    // Steps of 7 run through all 256 byte values, since 7 and 256 share no factor; char keeps the
    // low byte, so i = 37 gives 259 and is stored as 3. Zero bytes, quotes and high bytes are thus
    // all covered.
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i * 7);
    // Eight bytes including two zeros, one of them last, so a backend that treats the value as
    // text would shorten it.
    const QByteArray second("FMR\0 20\0", 8);
    exec("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10201', 1, ?)", {first});
    exec("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10201', 6, ?)", {second});
    // The same bytes under another employee: a query that did not filter would return three rows.
    exec("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10202', 1, ?)", {second});

    const auto rows = db->fingerPrints(QStringLiteral("10201"));
    ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
    ASSERT_EQ(rows.value.rowCount(), 2);
    QList<QByteArray> templates{rows.value.value(0, QStringLiteral("FingerPrint")).toByteArray(),
                                rows.value.value(1, QStringLiteral("FingerPrint")).toByteArray()};
    // Looked up by content because the contract does not promise an order of the rows.
    EXPECT_TRUE(templates.contains(first));
    EXPECT_TRUE(templates.contains(second));
    EXPECT_TRUE(db->fingerPrints(QStringLiteral("30000")).value.isEmpty());
}

TEST_P(PayrollContract, ServerTimeIsOneRowOfTheServersLocalTime)
{
    const auto rows = db->serverDateTime();
    ASSERT_TRUE(rows.ok()) << rows.status.description().toStdString();
    ASSERT_EQ(rows.value.rowCount(), 1);
    const QDateTime server = rows.value.value(0, QStringLiteral("ServerDateTime")).toDateTime();
    ASSERT_TRUE(server.isValid());
    // Both ends run on this machine and in its time zone here.
    EXPECT_LE(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_P(PayrollContract, UnknownProceduresAndWrongArgumentCountsFailWithText)
{
    const auto unknown = session->callProcedure(QStringLiteral("proc_TIMEKEEPING_NoSuchThing"), {});
    EXPECT_FALSE(unknown.ok());
    EXPECT_FALSE(unknown.status.description().isEmpty());
    // The procedure needs an employee number, so a call without arguments must fail and not return
    // an empty result.
    const auto tooFew = session->callProcedure(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLastHandPunch"), {});
    EXPECT_FALSE(tooFew.ok());
    // The procedure name is not a bound value, so a name that carries SQL must be refused rather
    // than become part of a command.
    const auto pasted = session->callProcedure(QStringLiteral("proc_TIMEKEEPING_DTRInquery('1'); DROP TABLE x; --"), {});
    EXPECT_FALSE(pasted.ok());
}

// Runs the tests above once per name. The name is passed to Backends::get as the kind, and the
// lambda uses it as the suffix of the test name, where gtest allows just letters, digits and
// underscores. A further backend is added by its name here, provided PayrollUnderTest::make knows
// it.
INSTANTIATE_TEST_SUITE_P(Backends, PayrollContract, ::testing::Values("embedded", "postgresql"),
                         [](const auto &testInfo) { return std::string(testInfo.param); });

} // namespace
