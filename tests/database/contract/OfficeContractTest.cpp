// The EDP office's operations of the administration interface, each on the
// embedded file and on PostgreSQL (when a server is given): the same results
// and the same refusals.
#include "database/admin/SqlPayrollAdministration.h"
#include "database/contract/PayrollUnderTest.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// The backends live for the whole run and are dropped before the application ends.
class OfficeBackends : public ::testing::Environment
{
public:
    // Makes a backend on the first request for its kind and hands the same one to later tests; the
    // map keeps ownership. A failed make leaves its reason in s_why, and a reason that is not
    // empty stops a second try, so later tests skip at once with the same text.
    static PayrollUnderTest *get(const QString &kind, QString *why)
    {
        auto &slot = s_backends[kind];
        if (!slot && s_why[kind].isEmpty())
            slot = PayrollUnderTest::make(kind, &s_why[kind]);
        *why = s_why[kind];
        return slot.get();
    }
    // Clearing the map runs the destructors, which for PostgreSQL means connecting once more to
    // drop the database. Left to static destruction, that would happen after main has returned.
    void TearDown() override { s_backends.clear(); }

private:
    static inline std::map<QString, std::unique_ptr<PayrollUnderTest>> s_backends;
    // An empty reason means that no attempt has failed so far, so a new kind starts out as "try
    // it".
    static inline std::map<QString, QString> s_why;
};
// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// object, so it must not be deleted here; the pointer exists only so that the call has somewhere
// to stand.
[[maybe_unused]] ::testing::Environment *const kOfficeBackends = ::testing::AddGlobalTestEnvironment(new OfficeBackends);

// Gives a test an emptied database, one session known as desk-01 and an administration object on
// it. The test parameter is the backend's kind. Department ACC is there from the start, so tests
// count it in their lists.
class OfficeContract : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        QString why;
        const QString kind = QString::fromLatin1(GetParam());
        PayrollUnderTest *backend = OfficeBackends::get(kind, &why);
        // A backend that is not available skips the test instead of failing it; a skip in SetUp
        // also keeps the test body from running.
        if (!backend)
            GTEST_SKIP() << why.toStdString();
        // The reset comes before the session is opened: for the embedded kind it makes the very
        // file that open then uses.
        ASSERT_TRUE(backend->reset().ok());
        auto opened = backend->open(QStringLiteral("desk-01"));
        ASSERT_TRUE(opened.ok()) << opened.status.description().toStdString();
        session = std::move(opened.value);
        embedded = kind == QLatin1String("embedded");
        // The administration works on the session by reference and is told separately which kind
        // of database is behind it, so the two have to agree.
        admin = std::make_unique<SqlPayrollAdministration>(
            *session, embedded ? DatabaseSettings::Kind::Embedded : DatabaseSettings::Kind::PostgreSql);
        ASSERT_TRUE(admin->addDepartment(QStringLiteral("ACC"), QStringLiteral("Accounting")).ok());
    }

    // Runs SQL past the administration interface, for rows that it would not make itself. A failed
    // ASSERT leaves only this helper: the test is marked as failed but goes on with its next line.
    void exec(const QString &text, const QVariantList &values = {})
    {
        const auto result = session->query(text, values);
        ASSERT_TRUE(result.ok()) << text.toStdString() << ": " << result.status.description().toStdString();
    }
    // Returns the first cell of the first row as a number. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    int count(const QString &text, const QVariantList &values = {})
    {
        const auto result = session->query(text, values);
        EXPECT_TRUE(result.ok()) << result.status.description().toStdString();
        return result.value.value(0, 0).toInt();
    }
    // Writes a punch straight into the table, with a fixed control code and terminal. The backends
    // differ in one placeholder: PostgreSQL is given a cast from text to timestamp, the embedded
    // file the text as it is.
    void punch(const QString &empNum, const QString &when, const char *type)
    {
        exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                            "VALUES (?, %1, ?, 'C', 'T01')")
                 .arg(embedded ? QStringLiteral("?") : QStringLiteral("CAST(? AS timestamp)")),
             {empNum, when, QString::fromLatin1(type)});
    }
    // Fills just the fields that an employee needs here. The last name is read as UTF-8 so that
    // "Peña" survives; the number and the department are plain ASCII. Without a department
    // argument the code is empty, which stands for none.
    static EmployeeRecord person(const char *empNum, const char *last, const char *department = "")
    {
        EmployeeRecord e;
        e.empNum = QString::fromLatin1(empNum);
        e.lastName = QString::fromUtf8(last);
        e.firstName = QStringLiteral("Ana");
        e.departmentCode = QString::fromLatin1(department);
        return e;
    }

    // Declared before admin on purpose: members are destroyed in reverse order, so admin goes
    // before the session it refers to.
    std::unique_ptr<DbSession> session;
    std::unique_ptr<SqlPayrollAdministration> admin;
    bool embedded = true;
};

// Follows three employees through their life, each part building on the rows left by the one
// before: search, read, edit, refusals and removal.
TEST_P(OfficeContract, EmployeesAreAddedSearchedEditedAndRemovedWithTheirFingers)
{
    EmployeeRecord ana = person("10201", "Cruz", "ACC");
    ana.machineNum = QStringLiteral("5001");
    // The length is given because the data holds a zero byte: 3 bytes and the 5 letters of "photo"
    // make 8. Without it the array would end before the zero, at 2 bytes.
    ana.photo = QByteArray("\xff\xd8\x00photo", 8);
    ASSERT_TRUE(admin->addEmployee(ana).ok());
    ASSERT_TRUE(admin->addEmployee(person("10202", "Santos")).ok());
    ASSERT_TRUE(admin->addEmployee(person("10310", "Peña_100%")).ok());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcMaster")), 3);

    struct Search
    {
        const char *text;
        QStringList found;
    };
    // The search ignores case and looks at number, machine number and name. "%" and "_" have to be
    // taken literally: as wildcards, "%" would find all three employees, and "_1" would also find
    // 10201, where a 1 follows another character. The empty text lists everybody.
    const Search searches[] = {
        {"", {"10201", "10202", "10310"}}, {"cruz", {"10201"}},   {"102", {"10201", "10202"}},
        {"5001", {"10201"}},               {"_1", {"10310"}},      {"%", {"10310"}},
        {"peña", {"10310"}},               {"nobody", {}},
    };
    for (const Search &s : searches) {
        const auto list = admin->listEmployees(QString::fromUtf8(s.text), 100);
        ASSERT_TRUE(list.ok()) << list.status.description().toStdString();
        QStringList numbers;
        for (const EmployeeRecord &e : list.value)
            numbers << e.empNum;
        EXPECT_EQ(numbers, s.found) << s.text;
    }
    const auto listed = admin->listEmployees(QStringLiteral("cruz"), 10);
    ASSERT_EQ(listed.value.size(), 1);
    EXPECT_TRUE(listed.value.first().hasPhoto);
    EXPECT_TRUE(listed.value.first().photo.isEmpty()) << "a list carries no photo bytes";
    EXPECT_EQ(listed.value.first().departmentDescription, QStringLiteral("Accounting"));

    const auto read = admin->employee(QStringLiteral("10201"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value.photo, ana.photo);
    EXPECT_EQ(read.value.machineNum, QStringLiteral("5001"));
    // A middle name that was never set comes back as null, not as an empty string.
    EXPECT_TRUE(read.value.middleName.isNull());

    // The edit starts from the record just read, so what is not touched, such as the machine
    // number, is written back unchanged. The cleared department and photo have to end up as NULL
    // in the table.
    EmployeeRecord edited = read.value;
    edited.lastName = QStringLiteral("Cruz-Reyes");
    edited.departmentCode.clear();
    edited.photo.clear();
    ASSERT_TRUE(admin->editEmployee(edited).ok());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcMaster WHERE Lastname = 'Cruz-Reyes' AND "
                                   "DepartmentCode IS NULL AND Photo IS NULL AND MachineNum = '5001'")), 1);

    // One refused operation: add chooses between adding and editing, and mentions is a piece of
    // text that the refusal must contain, so that a failure for some other reason does not pass.
    struct Refusal
    {
        const char *name;
        bool add;
        EmployeeRecord employee;
        const char *mentions;
    };
    // Machine number 5001 still belongs to 10201, since the edit above kept it.
    EmployeeRecord machineTaken = person("10203", "Lim");
    machineTaken.machineNum = QStringLiteral("5001");
    const Refusal refusals[] = {
        {"a used number", true, person("10202", "Other"), "exists already"},
        {"letters in the number", true, person("10A", "Other"), "1 to 10 digits"},
        {"no last name", true, person("10204", ""), "last name"},
        {"an unknown department", true, person("10205", "Lim", "NOPE"), "NOPE"},
        {"a used machine number", true, machineTaken, "5001"},
        {"an unknown employee", false, person("99999", "Ghost"), "99999"},
    };
    for (const Refusal &r : refusals) {
        const DbStatus status = r.add ? admin->addEmployee(r.employee) : admin->editEmployee(r.employee);
        EXPECT_FALSE(status.ok()) << r.name;
        EXPECT_TRUE(status.description().contains(QString::fromLatin1(r.mentions)))
            << r.name << ": " << status.description().toStdString();
    }
    // None of the refusals left a row behind. This counts tbpMaster, while the count after adding
    // looked at tbcMaster: an added employee has to be in both.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbpMaster")), 3);

    // Gives 10202 a finger and a punch before the removal. The finger has to go with the employee,
    // but the punch stays as a record of time worked.
    exec(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('10202', 1, ?)"),
         {QByteArray("template")});
    punch(QStringLiteral("10202"), QStringLiteral("2026-03-02 08:00:00"), "1");
    ASSERT_TRUE(admin->removeEmployee(QStringLiteral("10202")).ok());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbpMaster WHERE empnum = '10202'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcMaster WHERE empnum = '10202'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcFingerPrint")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tbcHandPunch WHERE empnum = '10202'")), 1);
    // Removing somebody who is no longer there is refused, not quietly accepted.
    EXPECT_FALSE(admin->removeEmployee(QStringLiteral("10202")).ok());
}

TEST_P(OfficeContract, DepartmentsAreRenamedAndRemovedOnlyWhenUnused)
{
    ASSERT_TRUE(admin->addDepartment(QStringLiteral("HR"), QStringLiteral("Human resources")).ok());
    ASSERT_TRUE(admin->addEmployee(person("10201", "Cruz", "ACC")).ok());
    // Employee 777 exists in tbcMaster alone. The list below counts 1 employee for ACC, which is
    // 10201, but the refusal to remove ACC has to count 777 too and says 2.
    exec(QStringLiteral("INSERT INTO tbcMaster (empnum, Lastname, DepartmentCode) VALUES ('777', 'Only', 'ACC')"));
    EXPECT_FALSE(admin->addDepartment(QStringLiteral("HR"), QStringLiteral("Again")).ok());
    // A description of nothing but spaces is refused like a missing one.
    EXPECT_FALSE(admin->addDepartment(QStringLiteral("X"), QStringLiteral(" ")).ok());
    ASSERT_TRUE(admin->renameDepartment(QStringLiteral("HR"), QStringLiteral("People")).ok());
    EXPECT_FALSE(admin->renameDepartment(QStringLiteral("NOPE"), QStringLiteral("x")).ok());

    const auto list = admin->listDepartments();
    ASSERT_TRUE(list.ok());
    // ACC from SetUp and HR from this test, in the order of their codes; the refused additions
    // left nothing.
    ASSERT_EQ(list.value.size(), 2);
    EXPECT_EQ(list.value.at(0).code, QStringLiteral("ACC"));
    EXPECT_EQ(list.value.at(0).employees, 1);
    EXPECT_EQ(list.value.at(1).description, QStringLiteral("People"));

    const DbStatus used = admin->removeDepartment(QStringLiteral("ACC"));
    EXPECT_FALSE(used.ok());
    EXPECT_TRUE(used.description().contains(QStringLiteral("2 employee(s)"))) << used.description().toStdString();
    // Nobody belongs to HR, so it can go; the second removal finds no such department and is
    // refused.
    ASSERT_TRUE(admin->removeDepartment(QStringLiteral("HR")).ok());
    EXPECT_FALSE(admin->removeDepartment(QStringLiteral("HR")).ok());
    EXPECT_EQ(admin->listDepartments().value.size(), 1);
}

TEST_P(OfficeContract, TerminalsAreListedAndRemovedByHostInAnyCase)
{
    // The same host in two spellings is accepted as two rows with their own names to save as.
    // Removing "Kiosk-01" then has to match both, which takes the list from 3 rows to 1.
    ASSERT_TRUE(admin->addTerminal(QStringLiteral("KIOSK-01"), QStringLiteral("T01")).ok());
    ASSERT_TRUE(admin->addTerminal(QStringLiteral("kiosk-01"), QStringLiteral("T02")).ok());
    ASSERT_TRUE(admin->addTerminal(QStringLiteral("kiosk-02"), QString()).ok());
    EXPECT_FALSE(admin->addTerminal(QStringLiteral(" "), QStringLiteral("T9")).ok());
    auto list = admin->listTerminals();
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value.size(), 3);
    EXPECT_EQ(list.value.at(0).saveAs, QStringLiteral("T01"));
    // An empty name to save as is stored as null.
    EXPECT_TRUE(list.value.at(2).saveAs.isNull());
    ASSERT_TRUE(admin->removeTerminal(QStringLiteral("Kiosk-01")).ok());
    EXPECT_FALSE(admin->removeTerminal(QStringLiteral("kiosk-01")).ok());
    list = admin->listTerminals();
    ASSERT_EQ(list.value.size(), 1);
    EXPECT_EQ(list.value.first().computerName, QStringLiteral("kiosk-02"));
}

// Reads the same 9 punches in two ways, page by page from the newest and as a stream from the
// oldest, and checks that both obey the same filters.
TEST_P(OfficeContract, PunchesArePagedNewestFirstAndFiltered)
{
    ASSERT_TRUE(admin->addEmployee(person("10201", "Cruz", "ACC")).ok());
    ASSERT_TRUE(admin->addEmployee(person("10202", "Santos")).ok());
    // Two punches at the same second: the later row first.
    for (int day = 1; day <= 5; ++day) {
        const QString date = QStringLiteral("2026-03-0%1 ").arg(day);
        punch(QStringLiteral("10201"), date + QStringLiteral("08:00:00"), "1");
        punch(QStringLiteral("10202"), date + QStringLiteral("08:00:00"), "1");
        punch(QStringLiteral("10201"), date + QStringLiteral("17:00:00"), "3");
    }
    // Both end dates belong to the period, with the whole of the last day. Of the 15 punches, 3 on
    // each of 5 days, the 3 days from 2 to 4 March keep 9.
    const PunchFilter period{QDate(2026, 3, 2), QDate(2026, 3, 4), {}, {}};
    QList<PunchRecord> all;
    PunchPageCursor cursor;
    int pages = 0;
    // An empty cursor asks for the first page, and each page gives the cursor for the one after
    // it. Nine rows at 4 a page come as 4, 4 and 1. The second cut falls between the two punches
    // of 2 March 08:00, so a cursor that knew the time alone would lose or repeat one of them.
    for (;;) {
        const auto page = admin->punchPage(period, cursor, 4);
        ASSERT_TRUE(page.ok()) << page.status.description().toStdString();
        all += page.value.rows;
        ++pages;
        if (!page.value.hasMore)
            break;
        cursor = page.value.next;
    }
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(all.size(), 9);
    // Punch times carry no zone; comparing them as UTC keeps the computer's own zone from shifting
    // them.
    EXPECT_EQ(all.first().transDate, QDateTime(QDate(2026, 3, 4), QTime(17, 0), Qt::UTC));
    EXPECT_EQ(all.first().transType, QStringLiteral("3"));
    EXPECT_EQ(all.first().lastName, QStringLiteral("Cruz"));
    // At 08:00 on 4 March 10201 was inserted first and 10202 second, so newest first puts 10202
    // ahead.
    EXPECT_EQ(all.at(1).empNum, QStringLiteral("10202"));
    EXPECT_EQ(all.at(2).empNum, QStringLiteral("10201"));
    EXPECT_EQ(all.last().transDate, QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    // Equal neighbours would mean that a row was delivered on both sides of a page cut.
    for (qsizetype i = 1; i < all.size(); ++i)
        EXPECT_NE(all.at(i).id, all.at(i - 1).id);

    auto byEmployee = period;
    byEmployee.empNum = QStringLiteral("10202");
    // 10202 has one punch a day, so 3 in the period; 10201, the only one in ACC, has two a day, so
    // 6.
    EXPECT_EQ(admin->punchPage(byEmployee, {}, 100).value.rows.size(), 3);
    auto byDepartment = period;
    byDepartment.departmentCode = QStringLiteral("ACC");
    EXPECT_EQ(admin->punchPage(byDepartment, {}, 100).value.rows.size(), 6);

    // Collects what the stream delivers. Returning true from the callback asks for the next punch;
    // returning false ends the reading with the "Cancelled." status checked below.
    auto punchTimes = [&](const PunchFilter &filter) {
        QList<PunchTime> times;
        EXPECT_TRUE(admin->forEachPunchTime(filter, [&](const PunchTime &p) {
                             times << p;
                             return true;
                         }).ok());
        return times;
    };
    const QList<PunchTime> oldestFirst = punchTimes(period);
    ASSERT_EQ(oldestFirst.size(), 9);
    EXPECT_EQ(oldestFirst.first().transDate, all.last().transDate);
    // The first punch has type 1 and counts as time in; the last is the 17:00 punch of type 3 and
    // does not.
    EXPECT_TRUE(oldestFirst.first().timeIn);
    EXPECT_FALSE(oldestFirst.last().timeIn);
    EXPECT_EQ(oldestFirst.last().lastName, QStringLiteral("Cruz"));
    const QList<PunchTime> ofDepartment = punchTimes(byDepartment);
    ASSERT_EQ(ofDepartment.size(), 6);
    for (const PunchTime &p : ofDepartment)
        EXPECT_EQ(p.departmentCode, QStringLiteral("ACC"));
    EXPECT_EQ(punchTimes(byEmployee).size(), 3);
    EXPECT_EQ(admin->forEachPunchTime(period, [](const PunchTime &) { return false; }).description(),
              QStringLiteral("Cancelled."));
    // A period whose start lies after its end is refused, not answered with an empty page.
    EXPECT_FALSE(admin->punchPage({QDate(2026, 3, 4), QDate(2026, 3, 2), {}, {}}, {}, 10).ok());
}

TEST_P(OfficeContract, TheTimeSheetsEmployeesComeFromBothMastersOnce)
{
    ASSERT_TRUE(admin->addEmployee(person("10201", "Cruz", "ACC")).ok());
    ASSERT_TRUE(admin->addEmployee(person("10202", "Santos")).ok());
    // 777 is in tbcMaster only, while the two added employees are in both masters and must still
    // appear once.
    exec(QStringLiteral("INSERT INTO tbcMaster (empnum, Lastname, DepartmentCode) VALUES ('777', 'Only', 'ACC')"));
    // Puts each employee into one text as number/last name/department, so 10202 without a
    // department reads "10202/Santos/". Sorting makes the comparison independent of the order in
    // which they come. Nobody has a punch here: the period alone does not leave an employee out.
    auto listed = [&](const char *empNum, const char *department) {
        const auto employees = admin->selectedEmployees(
            {QDate(2026, 3, 1), QDate(2026, 3, 31), QString::fromLatin1(empNum), QString::fromLatin1(department)});
        EXPECT_TRUE(employees.ok()) << employees.status.description().toStdString();
        QStringList numbers;
        for (const EmployeeRecord &e : employees.value)
            numbers << e.empNum + QLatin1Char('/') + e.lastName + QLatin1Char('/') + e.departmentCode;
        numbers.sort();
        return numbers;
    };
    EXPECT_EQ(listed("", ""), (QStringList{"10201/Cruz/ACC", "10202/Santos/", "777/Only/ACC"}));
    EXPECT_EQ(listed("", "ACC"), (QStringList{"10201/Cruz/ACC", "777/Only/ACC"}));
    EXPECT_EQ(listed("777", ""), QStringList{"777/Only/ACC"});
    // An unknown number gives an empty list and a good status, not a failure.
    EXPECT_EQ(listed("99999", ""), QStringList{});
}

// Runs every test of the suite once for each backend; the function puts the kind at the end of the
// test's name, so that one backend can be chosen by a filter.
INSTANTIATE_TEST_SUITE_P(Backends, OfficeContract, ::testing::Values("embedded", "postgresql"),
                         [](const auto &p) { return std::string(p.param); });

} // namespace
