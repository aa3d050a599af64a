/*
 * Checks payroll administration on an embedded database file, and with it the CSV reader and the
 * backup command printer. The fixture tests act through PayrollAdmin in a fresh temporary folder
 * and then read the tables back over a separate connection, so they judge what reached the
 * database and not what the tool reports. Imports and enrolments share one rule: bad input is
 * refused with a message that points at the cause, and the tables stay as they were. The CSV and
 * backup tests need no database and compare parsed records or printed text directly.
 */
#include "database/embedded/EmbeddedConnection.h"
#include "dtr-admin/BackupCommands.h"
#include "dtr-admin/CsvReader.h"
#include "dtr-admin/DemoCompany.h"
#include "dtr-admin/PayrollAdmin.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <QImage>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Opens a connection of its own for each call, so it sees only what the code under test has
// committed. It uses EXPECT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns int. A query that yields no row comes back as 0, so a check for
// 0 relies on the EXPECT on exec() to tell an empty result from a failed query.
int count(const QString &path, const QString &sql)
{
    auto c = EmbeddedConnection::open(path, QStringLiteral("h"));
    EXPECT_TRUE(c.ok());
    QSqlQuery q(c.value->database());
    EXPECT_TRUE(q.exec(sql));
    q.next();
    return q.value(0).toInt();
}

// gtest builds a new fixture for each test, so each one starts in an empty folder with no database
// file; a test that needs tables calls init() or demo() first.
class PayrollAdminTest : public ::testing::Test
{
protected:
    // Returns the full path, which can go straight into an import call. The file is closed when f
    // goes out of scope, so its text is on disk before the caller reads it. Writing a name again
    // replaces the old contents.
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // The order of these three members matters: db is built from dir, and admin from db, and C++
    // initializes members in the order of their declaration.
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("payroll.db"));
    PayrollAdmin admin{db, QStringLiteral("kiosk-01")};
};

TEST_F(PayrollAdminTest, DemoCompanyFillsBothMastersAndRegistersThisComputer)
{
    ASSERT_TRUE(admin.demo().ok());
    EXPECT_GE(count(db, "SELECT count(*) FROM tbpMaster"), 40);
    EXPECT_GE(count(db, "SELECT count(*) FROM tbcMaster"), 40);
    // The demo has to contain the gaps of real data: employees without a photo, without a middle
    // name, and with a department code that has no department row. In the last query a NULL code
    // would not count, because NOT IN gives NULL for it, so a count above 0 means a code that is
    // filled in but unknown.
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE Photo IS NULL"), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE MiddleName IS NULL"), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE DepartmentCode NOT IN (SELECT Code FROM tbcDepartment)"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcTerminal WHERE ComputerName = 'kiosk-01' AND SaveAs = 'T01'"), 1);
    // An existing file is never overwritten.
    EXPECT_FALSE(admin.demo().ok());
    // init() must refuse an existing file just as demo() does; the count that follows shows that
    // neither call emptied the tables.
    EXPECT_FALSE(admin.init().ok());
    EXPECT_GE(count(db, "SELECT count(*) FROM tbpMaster"), 40);
}

TEST_F(PayrollAdminTest, ImportIsAllOrNothing)
{
    ASSERT_TRUE(admin.init().ok());
    // Larger than 480 x 640 in both directions, so the size check further down can pass only if
    // the import scaled the picture.
    QImage face(800, 1000, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    ASSERT_TRUE(face.save(dir.filePath(QStringLiteral("face.jpg"))));
    ASSERT_TRUE(QImage(40, 40, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("small.png"))));
    // The name says picture and the contents are text, so the refusal has to come from reading the
    // file and not from its extension.
    write(QStringLiteral("note.jpg"), "just text");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The link itself lies inside the folder and its relative path looks harmless; only resolving
    // it shows that the target is outside.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), dir.filePath(QStringLiteral("sub/link.jpg"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero"))));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The
    // importer therefore has to look at the kind of file before it opens it, or this test would
    // hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
    // Covers CRLF line ends, a comma inside quotes, and doubled quotes: "Ben ""B""" is read as Ben
    // "B". The first row has an empty MiddleName, which must be stored as NULL, and the second has
    // neither department nor photo.
    const QString good = write(QStringLiteral("good.csv"),
                               "empnum,Lastname,Firstname,MiddleName,DepartmentCode,Photo\r\n"
                               "10001,\"Cruz, Jr.\",Ana,,ACC,face.jpg\r\n"
                               "10002,Santos,\"Ben \"\"B\"\"\",Lim,,\r\n");
    {
        // The department has to exist before the import, which refuses unknown codes. The braces
        // close this connection before the import starts.
        auto c = EmbeddedConnection::open(db, QStringLiteral("h"));
        QSqlQuery q(c.value->database());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tbcDepartment VALUES ('ACC', 'Accounting')")));
    }
    const DbStatus imported = admin.importEmployees(good, QStringLiteral("both"));
    ASSERT_TRUE(imported.ok()) << imported.description().toStdString();
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcMaster"), 2);
    // The photo is stored as a JPEG scaled to what the kiosk shows.
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster WHERE Lastname = 'Cruz, Jr.' AND MiddleName IS NULL "
                        "AND hex(substr(Photo, 1, 2)) = 'FFD8'"), 1);
    {
        auto c = EmbeddedConnection::open(db, QStringLiteral("h"));
        QSqlQuery q(c.value->database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Photo FROM tbpMaster WHERE empnum = '10001'")) && q.next());
        const QImage stored = QImage::fromData(q.value(0).toByteArray());
        EXPECT_LE(stored.width(), 480);
        EXPECT_LE(stored.height(), 640);
    }

    struct Case
    {
        const char *name;
        QByteArray csv;
        // Text the error must contain. It ties each refusal to its own cause, so a file refused
        // for some other reason does not pass.
        const char *mentions;
    };
    const Case cases[] = {
        {"letters in the number", "empnum,Lastname\n10003,Reyes\n1000A,Bad\n", "line 3"},
        {"number too long", "empnum\n12345678901\n", "line 2"},
        {"same number twice", "empnum\n10003\n10003\n", "appears twice"},
        {"missing photo", "empnum,Photo\n10003,nothere.jpg\n", "nothere.jpg"},
        {"photo outside the folder", "empnum,Photo\n10003,../../../etc/hostname\n", "outside"},
        {"photo by absolute path", "empnum,Photo\n10003,/etc/shadow\n", "relative"},
        {"photo linked outside", "empnum,Photo\n10003,sub/link.jpg\n", "outside"},
        {"photo is a device", "empnum,Photo\n10003,zero\n", "line 2"},
        {"photo is a pipe", "empnum,Photo\n10003,pipe.jpg\n", "not a regular file"},
        {"photo is text", "empnum,Photo\n10003,note.jpg\n", "not an image"},
        {"missing number", "empnum,Lastname\n,Reyes\n", "missing"},
        {"unknown department", "empnum,DepartmentCode\n10003,NOPE\n", "NOPE"},
        {"overlong name", "empnum,Lastname\n10003," + QByteArray(101, 'x') + "\n", "longer than 100"},
        {"Latin-1 text", "empnum,Lastname\n10003,Pe\xf1" "a\n10004,ok\n10005,Mu\xf1" "oz\n", "line(s) 2, 4"},
        {"a column twice", "empnum,Lastname,lastname\n10003,A,B\n", "twice"},
        {"every bad row listed", "empnum,Lastname\nX,A\n10003,B\n,C\n", "line 4"},
        {"unknown column", "empnum,Salary\n10003,1\n", "Salary"},
        {"short row", "empnum,Lastname\n10003\n", "line 2"},
        {"open quote", "empnum,Lastname\n10003,\"Reyes\n", "not closed"},
    };
    for (const Case &c : cases) {
        const DbStatus status = admin.importEmployees(write(QStringLiteral("bad.csv"), c.csv), QStringLiteral("both"));
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_TRUE(status.description().contains(QString::fromLatin1(c.mentions))) << c.name << ": "
                                                                                    << status.description().toStdString();
        // The two employees of good.csv are still the only ones. Several of the bad files also
        // hold a valid row, such as 10003 in the first case, and that row must not be written
        // either.
        EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster"), 2) << c.name;
    }
}

TEST_F(PayrollAdminTest, ImportKeepsWhatTheHeaderDoesNotNameAndCanLeaveBadRowsOut)
{
    ASSERT_TRUE(admin.init().ok());
    // Masks out the read bits of group and others and expects none of them to be set.
    EXPECT_EQ(QFileInfo(db).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions())
        << "a new database file is readable by its owner only";
    ASSERT_TRUE(QImage(40, 40, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("face.png"))));
    {
        auto c = EmbeddedConnection::open(db, QStringLiteral("h"));
        QSqlQuery q(c.value->database());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tbcDepartment VALUES ('ACC', 'Accounting')")));
    }
    // Fills every column that the next file leaves out, so that a value lost in the second import
    // would show.
    ASSERT_TRUE(admin.importEmployees(write(QStringLiteral("full.csv"),
                                            "empnum,Lastname,Firstname,DepartmentCode,MachineNum,Photo\n"
                                            "10001,Cruz,Ana,ACC,5001,face.png\n"),
                                      QStringLiteral("both")).ok());
    // Only the last name is named: department, machine number and photo stay.
    ASSERT_TRUE(admin.importEmployees(write(QStringLiteral("names.csv"), "empnum,Lastname\n10001,Reyes\n"),
                                      QStringLiteral("both")).ok());
    // One row must carry the new last name together with all the old values. Had the second import
    // written NULL for the columns missing from its header, this count would be 0.
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcMaster WHERE Lastname = 'Reyes' AND Firstname = 'Ana' AND "
                        "DepartmentCode = 'ACC' AND MachineNum = '5001' AND Photo IS NOT NULL"), 1);

    QStringList reported;
    // A second PayrollAdmin on the same file, with a callback that collects its messages; that is
    // where rows left out are reported, since the import itself succeeds.
    PayrollAdmin skipping(db, QStringLiteral("kiosk-01"), [&](const QString &m) { reported << m; });
    ASSERT_TRUE(skipping.importEmployees(write(QStringLiteral("mixed.csv"), "empnum,Lastname\n10002,Lim\nX,Bad\n10003,Go\n"),
                                         QStringLiteral("both"), true).ok());
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster"), 3);
    EXPECT_TRUE(reported.join(QLatin1Char('\n')).contains(QStringLiteral("line 3"))) << reported.join(QLatin1Char('\n')).toStdString();
}

// A large file is written in steps with pauses for the kiosks; a step that fails (here: a
// department removed between two steps) takes back the steps before it, new rows and changed ones.
TEST_F(PayrollAdminTest, ImportInStepsIsTakenBackWholeWhenALaterStepFails)
{
    ASSERT_TRUE(admin.init().ok());
    // Uses a connection of its own that is closed again on return. The progress callback below
    // calls it in the middle of an import, so the delete works only if the import does not hold
    // the database locked while it reports.
    auto exec = [&](const QString &sql) {
        auto c = EmbeddedConnection::open(db, QStringLiteral("h"));
        QSqlQuery q(c.value->database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    };
    exec(QStringLiteral("INSERT INTO tbcDepartment VALUES ('ACC', 'Accounting'), ('OPS', 'Operations')"));
    ASSERT_TRUE(admin.importEmployees(write(QStringLiteral("old.csv"), "empnum,Lastname,DepartmentCode\n10002,Old,ACC\n"),
                                      QStringLiteral("both")).ok());
    // 10002 already exists and the other four are new, so taking back has to undo inserts as well
    // as an update. With two rows a step, five rows take three steps, and 10005, last both in the
    // file and by number, needs OPS. Removing OPS after the first step therefore makes a later one
    // fail.
    const QString csv = write(QStringLiteral("new.csv"), "empnum,Lastname,DepartmentCode\n10004,D,OPS\n10001,A,ACC\n"
                                                         "10002,New,ACC\n10003,C,ACC\n10005,E,OPS\n");
    bool removed = false;
    PayrollAdmin stepped(db, QStringLiteral("kiosk-01"), [&](const QString &message) {
        // Deletes only at the first progress message. The flag stays set, so the second import
        // through the same object, after OPS is back, is not disturbed.
        if (message.startsWith(QStringLiteral("employees written")) && !removed) {
            exec(QStringLiteral("DELETE FROM tbcDepartment WHERE Code = 'OPS'"));
            removed = true;
        }
    });
    stepped.setImportStepRows(2);
    const DbStatus failed = stepped.importEmployees(csv, QStringLiteral("both"));
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.description().contains(QStringLiteral("OPS"))) << failed.description().toStdString();
    // Both masters must hold exactly one row, and it must be 10002 with its old name and
    // department.
    for (const char *table : {"tbpMaster", "tbcMaster"}) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 1) << table;
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE empnum = '10002' AND Lastname = 'Old' AND "
                                           "DepartmentCode = 'ACC'").arg(QLatin1String(table))), 1) << table;
    }

    exec(QStringLiteral("INSERT INTO tbcDepartment VALUES ('OPS', 'Operations')"));
    // The same file now goes through, so the import that was taken back left nothing that blocks a
    // new attempt: 10002 is updated and four rows are added, 5 in all.
    ASSERT_TRUE(stepped.importEmployees(csv, QStringLiteral("both")).ok());
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcMaster"), 5);
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster WHERE empnum = '10002' AND Lastname = 'New'"), 1);
}

TEST_F(PayrollAdminTest, TerminalsAndPunchesNeedAnExistingDatabase)
{
    // Without a database the call must fail, and it must not leave an empty file behind, which a
    // later init() would refuse as existing.
    EXPECT_FALSE(admin.addTerminal(QStringLiteral("kiosk-09"), QStringLiteral("T09")).ok());
    EXPECT_FALSE(QFile::exists(db));
    ASSERT_TRUE(admin.init().ok());
    ASSERT_TRUE(admin.addTerminal(QStringLiteral("kiosk-09"), QStringLiteral("T09")).ok());
    // Added in lower case and looked up in upper case. The demo test finds its terminal by a
    // lower-case name, so the case of a computer name must not matter.
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcTerminal WHERE ComputerName = 'KIOSK-09'"), 1);
}

TEST_F(PayrollAdminTest, EnrollRegistersEveryImageOrNothing)
{
    ASSERT_TRUE(admin.init().ok());
    write(QStringLiteral("e.csv"), "empnum,Lastname\n10001,Cruz\n");
    // The employee is put into tbpMaster alone, so enrolling must accept someone who is not in
    // tbcMaster.
    ASSERT_TRUE(admin.importEmployees(dir.filePath(QStringLiteral("e.csv")), QStringLiteral("tbpMaster")).ok());
    const QString finger1 = dir.filePath(QStringLiteral("f1.png"));
    const QString finger2 = dir.filePath(QStringLiteral("f2.png"));
    ASSERT_TRUE(fpsynth::FingerprintSynthesizer::toQImage(fpsynth::FingerprintSynthesizer::impression(11, 0)).save(finger1));
    ASSERT_TRUE(fpsynth::FingerprintSynthesizer::toQImage(fpsynth::FingerprintSynthesizer::impression(12, 0)).save(finger2));
    const QString blank = dir.filePath(QStringLiteral("blank.png"));
    // A valid image file without any ridges: it loads, so the refusal has to come from the
    // fingerprint step.
    QImage white(300, 300, QImage::Format_Grayscale8);
    white.fill(255);
    ASSERT_TRUE(white.save(blank));
    const QString notImage = write(QStringLiteral("note.png"), "hello");

    struct Case
    {
        const char *name;
        QString empNum;
        QStringList images;
        const char *mentions;
    };
    const Case cases[] = {
        {"unknown employee", QStringLiteral("999"), {finger1}, "999"},
        {"a blank picture after a good one", QStringLiteral("10001"), {finger1, blank}, "blank.png"},
        {"not an image", QStringLiteral("10001"), {notImage}, "note.png"},
        {"missing file", QStringLiteral("10001"), {dir.filePath(QStringLiteral("none.png"))}, "none.png"},
    };
    for (const Case &c : cases) {
        const DbStatus status = admin.enrollFingerprints(c.empNum, c.images);
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_TRUE(status.description().contains(QString::fromLatin1(c.mentions))) << c.name << ": "
                                                                                    << status.description().toStdString();
    }
    // Checked after all the cases, so it covers the one where a good picture came before the blank
    // one: that good print must not stay behind.
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcFingerPrint"), 0);

    ASSERT_TRUE(admin.enrollFingerprints(QStringLiteral("10001"), {finger1, finger2}).ok());
    ASSERT_TRUE(admin.enrollFingerprints(QStringLiteral("10001"), {finger1}).ok());
    // Two prints from the first call and one from the second make 3. A later enrolment adds to the
    // earlier ones, even for a picture already enrolled.
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcFingerPrint WHERE empnum = '10001' AND hex(substr(FingerPrint, 1, 4)) = '464D5200'"), 3);
    // The numbering goes on from the prints already stored: the third one gets index 3 and does
    // not start again at 1.
    EXPECT_EQ(count(db, "SELECT max(FingerIndex) FROM tbcFingerPrint"), 3);
}

TEST(CsvReader, FieldsQuotesAndLines)
{
    const auto r = parseCsv(QStringLiteral("a,\"b,c\",\"d\"\"e\"\n\n\"multi\nline\",x\n"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.records.size(), 2);
    EXPECT_EQ(r.records.at(0), (QStringList{"a", "b,c", "d\"e"}));
    EXPECT_EQ(r.records.at(1), (QStringList{"multi\nline", "x"}));
    EXPECT_EQ(r.lines, (QList<int>{1, 3}));
    EXPECT_EQ(csvField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(CsvReader, ReadsRecordByRecordAndRefusesARecordWithoutEnd)
{
    QByteArray text = "\xEF\xBB\xBF" "empnum,Lastname\r\n\r\n1,\"Cruz\r\nJr.\"\r\n2,Pe\xF1" "a\n";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    CsvReader reader(&buffer);
    QList<QStringList> records;
    QList<int> lines;
    while (reader.next()) {
        records << reader.record();
        lines << reader.recordLine();
    }
    // next() returns false both at the end of the input and on an error, so a caller has to look
    // at error() after the loop to know which it was.
    EXPECT_TRUE(reader.error().isEmpty());
    EXPECT_EQ(records, (QList<QStringList>{{"empnum", "Lastname"}, {"1", "Cruz\r\nJr."}, {"2", QStringLiteral("Pe\uFFFDa")}}));
    EXPECT_EQ(lines, (QList<int>{1, 3, 5}));
    // A bad byte does not stop the reader: it is replaced by U+FFFD and its line is noted here,
    // which leaves the decision to the caller.
    EXPECT_EQ(reader.badUtf8Lines(), QList<int>{5});

    // A quote never closed would take the rest of a large file into memory.
    QByteArray open = "empnum,Lastname\n1,\"Cruz\n" + QByteArray(CsvReader::kMaxRecordBytes, 'x');
    QBuffer openBuffer(&open);
    ASSERT_TRUE(openBuffer.open(QIODevice::ReadOnly));
    CsvReader unclosed(&openBuffer);
    ASSERT_TRUE(unclosed.next());
    EXPECT_FALSE(unclosed.next());
    EXPECT_TRUE(unclosed.error().contains(QStringLiteral("line 2"))) << unclosed.error().toStdString();
}

// For a server, backup and restore print the server tool's command: every value a single shell
// word (a name with a quote or a space cannot add to the command), never the password.
TEST(BackupCommands, ServerCommandsQuoteEveryValueAndCarryNoPassword)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::PostgreSql;
    settings.server = QStringLiteral("db.example");
    settings.user = QStringLiteral("o'brien");
    // A word that occurs nowhere else in the commands, so finding it in the output could only mean
    // that the password was printed.
    settings.password = QStringLiteral("s3cret-word");
    const struct
    {
        const char *command;
        DatabaseSettings::Kind kind;
        // In the shell a quote inside a value closes the string, adds an escaped quote and opens
        // it again, so o'brien becomes 'o'\''brien'; the C++ literal doubles the backslash. In the
        // SQL Server command the quote is doubled instead. Port and database name are not set in
        // this test, so 5432 and PAYROLL come from defaults.
        const char *expected;
    } cases[] = {
        {"backup", DatabaseSettings::Kind::PostgreSql,
         "PGSSLMODE=verify-full pg_dump --host='db.example' --port=5432 --username='o'\\''brien' --format=custom "
         "--file='/backups/a b'\\'';rm' 'PAYROLL'"},
        {"restore", DatabaseSettings::Kind::PostgreSql,
         "PGSSLMODE=verify-full pg_restore --host='db.example' --port=5432 --username='o'\\''brien' "
         "--dbname='PAYROLL' --clean --if-exists --single-transaction --exit-on-error '/backups/a b'\\'';rm'"},
        {"backup", DatabaseSettings::Kind::SqlServer,
         "BACKUP DATABASE [PAYROLL] TO DISK = N'/backups/a b'';rm' WITH COPY_ONLY, CHECKSUM;"},
    };
    for (const auto &c : cases) {
        settings.kind = c.kind;
        QString printed;
        QTextStream out(&printed);
        ASSERT_EQ(BackupCommands::runOnServer(settings, {QString::fromLatin1(c.command), QStringLiteral("/backups/a b';rm")}, out), 0);
        out.flush();
        EXPECT_TRUE(printed.contains(QString::fromLatin1(c.expected))) << printed.toStdString();
        EXPECT_FALSE(printed.contains(settings.password)) << printed.toStdString();
    }
}

} // namespace
