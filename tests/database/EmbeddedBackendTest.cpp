// The PAYROLL procedures and queries of the embedded backend, on a real SQLite file.
#include "database/ConnectionRule.h"
#include "database/ControlCode.h"
#include "database/embedded/EmbeddedProcedures.h"
#include "database/SqlTimeKeepingDatabase.h"
#include "support/TempPayrollFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Fixture that gives a test its own payroll file, with db and the raw SQL helpers working on the
// same connection. Members are destroyed in reverse order of declaration, so db goes before the
// connection held in state, and file goes last. Keep that order when adding members.
class EmbeddedBackend : public ::testing::Test
{
protected:
    // Moves the connection out of file into state before ConnectionRule is built on state, so from
    // here on file.connection is empty and state is the owner. The Accounting row is what
    // department code ACC in addEmployee refers to.
    void SetUp() override
    {
        state.DbConnection = std::move(file.connection);
        db = std::make_unique<SqlTimeKeepingDatabase>(ConnectionRule(state));
        exec("INSERT INTO tbcDepartment (Code, Description) VALUES ('ACC', 'Accounting')");
    }

    // Runs one statement directly on the SQLite connection, past the procedures, so a test can set
    // up rows that saveHandPunch would refuse. Values are bound in order to the question marks. A
    // failing ASSERT leaves just this helper; the test is marked failed but its body goes on.
    void exec(const char *text, const QVariantList &values = {})
    {
        QSqlQuery q(embedded()->database());
        ASSERT_TRUE(q.prepare(QString::fromLatin1(text))) << text;
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << text << " " << q.lastError().text().toStdString();
    }
    // The cast is unchecked: it relies on state holding an EmbeddedConnection, and the pointer
    // stays owned by state.
    EmbeddedConnection *embedded() { return static_cast<EmbeddedConnection *>(state.DbConnection.get()); }

    // The machine number is the employee number with a 9 in front, so "100" can also be found as
    // "9100". An invalid QVariant for middle or department is bound as NULL, which is how the
    // tests tell NULL from empty text.
    void addEmployee(const QString &empNum, const QVariant &middle = QStringLiteral("Reyes"),
                     const QVariant &department = QStringLiteral("ACC"))
    {
        exec("INSERT INTO tbpMaster (empnum, MachineNum, Lastname, Firstname, MiddleName, DepartmentCode) "
             "VALUES (?, ?, 'Cruz', 'Ana', ?, ?)",
             {empNum, QString(QStringLiteral("9") + empNum), middle, department});
    }

    // Builds a punch whose control code is made from the same type and time as its text, so it
    // agrees with itself. For 5 March 2027, 07:58:06 the text is "03/05/2027 07:58:06", month
    // first.
    HandPunch punch(const QString &empNum, const QDateTime &at, const QString &code)
    {
        return {empNum, at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), code, ControlCode::make(code, at),
                QStringLiteral("T01")};
    }

    // Counts in the table itself rather than through db, so a refused save is checked against what
    // was really stored.
    int punchCount()
    {
        QSqlQuery q(embedded()->database());
        q.exec(QStringLiteral("SELECT count(*) FROM tbcHandPunch"));
        q.next();
        return q.value(0).toInt();
    }

    TempPayrollFile file;
    ConnectionState state;
    std::unique_ptr<SqlTimeKeepingDatabase> db;
};

TEST_F(EmbeddedBackend, TerminalIsRecognisedByHostNameFirstRowFirst)
{
    EXPECT_TRUE(db->searchComputerName().value.isEmpty());
    // Two of the three rows differ from each other just in case and both must match, while 'other'
    // must not. T01 was inserted first and is therefore expected in row 0.
    exec("INSERT INTO tbcTerminal (ComputerName, SaveAs) VALUES ('other', 'X'), ('KIOSK-01', 'T01'), ('kiosk-01', 'T02')");
    const auto rows = db->searchComputerName();
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value.rowCount(), 2);
    EXPECT_EQ(rows.value.value(0, QStringLiteral("SaveAs")).toString(), QStringLiteral("T01"));
}

TEST_F(EmbeddedBackend, LookupJoinsDepartmentAndKeepsNullApartFromEmpty)
{
    addEmployee(QStringLiteral("100"));
    // Employee 200 has a NULL middle name and a department code with no row in tbcDepartment; 300
    // has an empty middle name and a NULL department code.
    addEmployee(QStringLiteral("200"), QVariant(), QStringLiteral("NOPE"));
    addEmployee(QStringLiteral("300"), QStringLiteral(""), QVariant());

    const auto known = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("100"));
    ASSERT_TRUE(known.ok());
    ASSERT_EQ(known.value.rowCount(), 1);
    EXPECT_EQ(known.value.value(0, QStringLiteral("Department")).toString(), QStringLiteral("Accounting"));
    EXPECT_EQ(known.value.value(0, QStringLiteral("lastname")).toString(), QStringLiteral("Cruz"));
    // addEmployee does not fill Photo, so the column has to come back as NULL.
    EXPECT_TRUE(known.value.isNull(0, QStringLiteral("Photo")));

    const auto unknownDept = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("200"));
    // A code without a department row must neither drop the employee nor give NULL: the department
    // comes back as empty, non-null text.
    EXPECT_EQ(unknownDept.value.value(0, QStringLiteral("Department")).toString(), QString());
    EXPECT_FALSE(unknownDept.value.isNull(0, QStringLiteral("Department")));
    EXPECT_TRUE(unknownDept.value.isNull(0, QStringLiteral("MiddleName")));

    const auto emptyMiddle = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("300"));
    EXPECT_FALSE(emptyMiddle.value.isNull(0, QStringLiteral("MiddleName")));

    EXPECT_EQ(db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::MachineNum, QStringLiteral("9100")).value.rowCount(), 1);
    // The employee was added to tbpMaster, so the same number must find nothing in tbcMaster.
    EXPECT_TRUE(db->lookupEmployee(EmployeeTable::tbcMaster, EmployeeKey::empnum, QStringLiteral("100")).value.isEmpty());
    // A quote in the number is data, not command text.
    const auto hostile = db->lookupEmployee(EmployeeTable::tbpMaster, EmployeeKey::empnum, QStringLiteral("1' OR '1'='1"));
    ASSERT_TRUE(hostile.ok());
    EXPECT_TRUE(hostile.value.isEmpty());
}

TEST_F(EmbeddedBackend, SavedPunchBecomesLastPunchAndAppearsInLogsNewestFirst)
{
    addEmployee(QStringLiteral("100"));
    addEmployee(QStringLiteral("200"));
    // Today's date is used because the log period below is counted back from today. The three
    // punches fall at 07:58:06, 07:59:06 and 08:58:06.
    const QDateTime morning(QDate::currentDate(), QTime(7, 58, 6));
    ASSERT_TRUE(db->saveHandPunch(punch(QStringLiteral("100"), morning, QStringLiteral("1"))).ok());
    ASSERT_TRUE(db->saveHandPunch(punch(QStringLiteral("200"), morning.addSecs(60), QStringLiteral("1"))).ok());
    ASSERT_TRUE(db->saveHandPunch(punch(QStringLiteral("100"), morning.addSecs(3600), QStringLiteral("3"))).ok());

    const auto last = db->getEmployeeLastHandPunch(QStringLiteral("100"));
    ASSERT_TRUE(last.ok());
    // The later of the two punches of 100 wins: 07:58:06 plus 3600 seconds, with type 3.
    EXPECT_EQ(last.value.value(0, QStringLiteral("Transdate")).toDateTime(), morning.addSecs(3600));
    EXPECT_EQ(last.value.value(0, QStringLiteral("TransType")).toString(), QStringLiteral("3"));
    EXPECT_TRUE(db->getEmployeeLastHandPunch(QStringLiteral("999")).value.isEmpty());

    const QString from = QDate::currentDate().addDays(-15).toString(QStringLiteral("MM/dd/yyyy"));
    const QString to = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    const auto logs = db->getEmployeeLogs2(QString(), from, to);
    ASSERT_TRUE(logs.ok());
    ASSERT_EQ(logs.value.rowCount(), 3);
    EXPECT_EQ(logs.value.columnCount(), 5);
    // Row 0 is the 08:58:06 punch, shown as OUT for type 3, and row 2 is the first punch at
    // 07:58:06. The name column shortens the middle name Reyes to "R.".
    EXPECT_EQ(logs.value.value(0, 1).toTime(), QTime(8, 58, 6));
    EXPECT_EQ(logs.value.value(0, 2).toString(), QStringLiteral("OUT"));
    EXPECT_EQ(logs.value.value(2, 3).toString(), QStringLiteral("100"));
    EXPECT_EQ(logs.value.value(2, 4).toString(), QStringLiteral("Cruz, Ana R."));
    EXPECT_EQ(db->getEmployeeLogs2(QStringLiteral("200"), from, to).value.rowCount(), 1);
}

TEST_F(EmbeddedBackend, LogsKeepToThePeriodAndTheRowLimit)
{
    addEmployee(QStringLiteral("100"));
    const QDate today = QDate::currentDate();
    // This row is 16 days old, one day before the period starts. It is written straight to the
    // table, so the dummy control code 'x' is not checked. The digits in the format string are no
    // format letters and are copied as they are, giving 08:00:00.
    exec("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) VALUES (?, ?, '1', 'x', 'T')",
         {QStringLiteral("100"), today.addDays(-16).toString(QStringLiteral("yyyy-MM-dd 08:00:00"))});
    // Stores five rows more than the limit, one second apart from midnight today, so the limit has
    // something to cut.
    for (int i = 0; i < EmbeddedProcedures::kRecentLogsLimit + 5; ++i)
        exec("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) VALUES (?, ?, '1', 'x', 'T')",
             {QStringLiteral("100"), QDateTime(today, QTime(0, 0)).addSecs(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    const auto logs = db->getEmployeeLogs2(QString(), today.addDays(-15).toString(QStringLiteral("MM/dd/yyyy")),
                                           today.toString(QStringLiteral("MM/dd/yyyy")));
    ASSERT_TRUE(logs.ok());
    EXPECT_EQ(logs.value.rowCount(), EmbeddedProcedures::kRecentLogsLimit);
    EXPECT_EQ(logs.value.value(0, 0).toDate(), today);
}

TEST_F(EmbeddedBackend, SaveRefusesBadPunchesLoudlyAndStoresNothing)
{
    addEmployee(QStringLiteral("100"));
    const QDateTime at(QDate(2027, 3, 5), QTime(7, 58, 6));
    struct Case
    {
        const char *name;
        HandPunch punch;
    };
    HandPunch good = punch(QStringLiteral("100"), at, QStringLiteral("1"));
    // Copies the good punch and changes one field, so a case differs from an accepted punch in
    // that field alone.
    auto with = [&](auto change) {
        HandPunch p = good;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"empty employee", with([](HandPunch &p) { p.empNum = QStringLiteral("  "); })},
        {"unknown employee", with([](HandPunch &p) { p.empNum = QStringLiteral("555"); })},
        {"day-first date", with([](HandPunch &p) { p.dateTime = QStringLiteral("25/03/2027 07:58:06"); })},
        {"no seconds", with([](HandPunch &p) { p.dateTime = QStringLiteral("03/05/2027 07:58"); })},
        {"transaction 5", with([](HandPunch &p) { p.transType = QStringLiteral("5"); })},
        {"control code of another time", with([&](HandPunch &p) { p.controlCode = ControlCode::make("1", at.addSecs(1)); })},
        {"control code of another type", with([&](HandPunch &p) { p.controlCode = ControlCode::make("3", at); })},
    };
    // A refusal must also carry a text, since an error without a description would tell the caller
    // nothing.
    for (const Case &c : cases) {
        const DbStatus status = db->saveHandPunch(c.punch);
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_FALSE(status.description().isEmpty()) << c.name;
    }
    // Nothing may be stored by the refused cases. Saving the unchanged punch afterwards shows that
    // the base of the cases was acceptable, so the refusals came from the changed fields.
    EXPECT_EQ(punchCount(), 0);
    EXPECT_TRUE(db->saveHandPunch(good).ok());
    EXPECT_EQ(punchCount(), 1);
}

TEST_F(EmbeddedBackend, InquiryPairsPunchesPerDay)
{
    addEmployee(QStringLiteral("100"));
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    // The lambda returns nothing because ASSERT_TRUE needs a void function to return from.
    auto save = [&](const QDate &d, QTime t, const char *code) {
        ASSERT_TRUE(db->saveHandPunch(punch(QStringLiteral("100"), QDateTime(d, t), QString::fromLatin1(code))).ok());
    };
    // These six punches have to give four rows: 08:00 to 12:00 and 13:00 to 17:00 yesterday, then
    // today an OUT at 07:00 with no IN, and an IN at 08:00 with no OUT. The 07:00 OUT must not be
    // joined to an IN of yesterday, as those are already closed.
    save(yesterday, QTime(8, 0), "1");
    save(yesterday, QTime(12, 0), "3");
    save(yesterday, QTime(13, 0), "1");
    save(yesterday, QTime(17, 0), "3");
    save(today, QTime(7, 0), "3");   // an OUT without its IN
    save(today, QTime(8, 0), "1");   // still open

    // The inquiry has two steps: this call prepares the record for the period, and dtrInquery then
    // reads it by employee number alone.
    ASSERT_TRUE(db->dtrInqueryInitialized(QStringLiteral("100"), today.addDays(-15).toString(QStringLiteral("MM/dd/yyyy")),
                                          today.toString(QStringLiteral("MM/dd/yyyy"))).ok());
    const auto record = db->dtrInquery(QStringLiteral("100"));
    ASSERT_TRUE(record.ok());
    ASSERT_EQ(record.value.columns(), (QStringList{"Date", "Day", "Time In", "Time Out"}));
    ASSERT_EQ(record.value.rowCount(), 4);
    EXPECT_EQ(record.value.value(0, QStringLiteral("Date")).toDate(), yesterday);
    EXPECT_EQ(record.value.value(1, QStringLiteral("Time In")).toTime(), QTime(13, 0));
    EXPECT_EQ(record.value.value(1, QStringLiteral("Time Out")).toTime(), QTime(17, 0));
    EXPECT_TRUE(record.value.isNull(2, QStringLiteral("Time In")));
    EXPECT_TRUE(record.value.isNull(3, QStringLiteral("Time Out")));

    // Preparing again replaces the record instead of adding to it.
    ASSERT_TRUE(db->dtrInqueryInitialized(QStringLiteral("100"), today.toString(QStringLiteral("MM/dd/yyyy")),
                                          today.toString(QStringLiteral("MM/dd/yyyy"))).ok());
    // Just today's two unpaired rows are left; had the second preparation added to the first,
    // there would be six.
    EXPECT_EQ(db->dtrInquery(QStringLiteral("100")).value.rowCount(), 2);
    EXPECT_TRUE(db->dtrInquery(QStringLiteral("999")).value.isEmpty());
}

TEST_F(EmbeddedBackend, FingerprintsOfOneEmployee)
{
    // The employees need no row in a master table here. Employee 200 has a print too, to show that
    // the query filters by number.
    exec("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint) VALUES ('100', 1, x'464d5200'), "
         "('100', 2, x'01'), ('200', 1, x'02')");
    const auto prints = db->fingerPrints(QStringLiteral("100"));
    ASSERT_TRUE(prints.ok());
    ASSERT_EQ(prints.value.rowCount(), 2);
    // The length 4 is given because the last byte is zero, and a QByteArray built from a plain C
    // string would stop before it.
    EXPECT_EQ(prints.value.value(0, QStringLiteral("FingerPrint")).toByteArray(), QByteArray("FMR\0", 4));
}

TEST_F(EmbeddedBackend, ProcedureErrorsCarryTheDatabaseText)
{
    EXPECT_EQ(embedded()->callProcedure(QStringLiteral("proc_Missing"), {}).status.description(),
              QStringLiteral("Could not find stored procedure 'proc_Missing'."));
    // The procedure exists, but an empty argument list must be an error, not a call with defaults.
    EXPECT_FALSE(embedded()->callProcedure(QStringLiteral("proc_TIMEKEEPING_DTRInquery"), {}).ok());
    // Dropping the table makes an existing query fail inside SQLite. It harms no other test, as
    // gtest builds a new fixture object, and with it a new file member, for each one.
    exec("DROP TABLE tbcTerminal");
    const auto missing = db->searchComputerName();
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.status.description().contains(QStringLiteral("tbcTerminal")));
}

TEST(EmbeddedOpen, UnusableFilesAreRefusedAndNothingIsCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.db"));
    const QString unreadable = dir.filePath(QStringLiteral("unreadable.db"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // A file of 4096 'x' bytes exists and can be read but is no SQLite database.
    g.write(QByteArray(4096, 'x'));
    g.close();
    // The copy must be made before the permissions change; afterwards the owner may write the file
    // but not read it.
    QFile::copy(garbage, unreadable);
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);

    EXPECT_FALSE(EmbeddedConnection::open(missing, QStringLiteral("h")).ok());
    // SQLite can create a file on opening, so the test checks that a failed open leaves nothing
    // behind at the path.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(EmbeddedConnection::open(garbage, QStringLiteral("h")).ok());
    // The refused file must also keep its size, as it may be somebody's data.
    EXPECT_EQ(QFileInfo(garbage).size(), 4096);
    EXPECT_FALSE(EmbeddedConnection::open(dir.path(), QStringLiteral("h")).ok());
    if (geteuid() != 0) {   // root reads anything
        EXPECT_FALSE(EmbeddedConnection::open(unreadable, QStringLiteral("h")).ok());
    }
}

TEST(EmbeddedCreate, ANewFileIsReadableByItsOwnerOnlyWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("payroll.db"));
    // With umask 0 no permission bits are masked, so the mode shows what create itself asks for.
    // Under a umask of 077 a careless 0666 would also end up as 0600 and the test would prove
    // nothing. The umask belongs to the whole process, so it is put back before an assertion can
    // leave the test.
    const mode_t saved = ::umask(0);
    auto created = EmbeddedConnection::create(path, QStringLiteral("h"));
    ::umask(saved);
    ASSERT_TRUE(created.ok()) << created.status.description().toStdString();
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(EmbeddedConnection::create(path, QStringLiteral("h")).ok()) << "an existing file is never replaced";
}

TEST(ControlCode, IsTypeDateAndCheckNumber)
{
    const QDateTime at(QDate(2027, 3, 5), QTime(7, 58, 6));
    EXPECT_TRUE(ControlCode::make(QStringLiteral("1"), at).startsWith(QStringLiteral("120270305")));
    EXPECT_TRUE(ControlCode::make(QStringLiteral("3"), at).startsWith(QStringLiteral("320270305")));
    // Worked through: 07:58:06 is 28686 seconds, times 97 is 2782542, plus 20270305 is 23052847,
    // and the remainder by 9999991 is 3052865.
    EXPECT_EQ(ControlCode::checkNumber(at), ((7 * 3600 + 58 * 60 + 6) * 97 + 20270305) % 9999991);
    // One second more adds 97 to the sum, so the check number, and with it the code, changes.
    EXPECT_NE(ControlCode::make(QStringLiteral("1"), at), ControlCode::make(QStringLiteral("1"), at.addSecs(1)));
}

} // namespace
