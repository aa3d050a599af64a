#include "CsvReader.h"
#include "DemoCompany.h"
#include "EmbeddedConnection.h"
#include "PayrollAdmin.h"
#include "fp-synth/FingerprintSynthesizer.h"

#include <QImage>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int count(const QString &path, const QString &sql)
{
    auto c = EmbeddedConnection::open(path, QStringLiteral("h"));
    EXPECT_TRUE(c.ok());
    QSqlQuery q(c.value->database());
    EXPECT_TRUE(q.exec(sql));
    q.next();
    return q.value(0).toInt();
}

class PayrollAdminTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    QTemporaryDir dir;
    QString db = dir.filePath(QStringLiteral("payroll.db"));
    PayrollAdmin admin{db, QStringLiteral("kiosk-01")};
};

TEST_F(PayrollAdminTest, DemoCompanyFillsBothMastersAndRegistersThisComputer)
{
    ASSERT_TRUE(admin.demo().ok());
    EXPECT_GE(count(db, "SELECT count(*) FROM tbpMaster"), 40);
    EXPECT_GE(count(db, "SELECT count(*) FROM tbcMaster"), 40);
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE Photo IS NULL"), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE MiddleName IS NULL"), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tbpMaster WHERE DepartmentCode NOT IN (SELECT Code FROM tbcDepartment)"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcTerminal WHERE ComputerName = 'kiosk-01' AND SaveAs = 'T01'"), 1);
    // An existing file is never overwritten.
    EXPECT_FALSE(admin.demo().ok());
    EXPECT_FALSE(admin.init().ok());
    EXPECT_GE(count(db, "SELECT count(*) FROM tbpMaster"), 40);
}

TEST_F(PayrollAdminTest, ImportIsAllOrNothing)
{
    ASSERT_TRUE(admin.init().ok());
    write(QStringLiteral("face.jpg"), "\xff\xd8jpeg");
    const QString good = write(QStringLiteral("good.csv"),
                               "empnum,Lastname,Firstname,MiddleName,DepartmentCode,Photo\r\n"
                               "10001,\"Cruz, Jr.\",Ana,,ACC,face.jpg\r\n"
                               "10002,Santos,\"Ben \"\"B\"\"\",Lim,,\r\n");
    ASSERT_TRUE(admin.importEmployees(good, QStringLiteral("both")).ok());
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcMaster"), 2);
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster WHERE Lastname = 'Cruz, Jr.' AND MiddleName IS NULL "
                        "AND length(Photo) = 6"), 1);

    struct Case
    {
        const char *name;
        QByteArray csv;
        const char *mentions;
    };
    const Case cases[] = {
        {"letters in the number", "empnum,Lastname\n10003,Reyes\n1000A,Bad\n", "line 3"},
        {"number too long", "empnum\n12345678901\n", "line 2"},
        {"same number twice", "empnum\n10003\n10003\n", "appears twice"},
        {"missing photo", "empnum,Photo\n10003,nothere.jpg\n", "nothere.jpg"},
        {"unknown column", "empnum,Salary\n10003,1\n", "Salary"},
        {"short row", "empnum,Lastname\n10003\n", "line 2"},
        {"open quote", "empnum,Lastname\n10003,\"Reyes\n", "not closed"},
    };
    for (const Case &c : cases) {
        const DbStatus status = admin.importEmployees(write(QStringLiteral("bad.csv"), c.csv), QStringLiteral("both"));
        EXPECT_FALSE(status.ok()) << c.name;
        EXPECT_TRUE(status.description().contains(QString::fromLatin1(c.mentions))) << c.name << ": "
                                                                                    << status.description().toStdString();
        EXPECT_EQ(count(db, "SELECT count(*) FROM tbpMaster"), 2) << c.name;
    }
}

TEST_F(PayrollAdminTest, TerminalsAndPunchesNeedAnExistingDatabase)
{
    EXPECT_FALSE(admin.addTerminal(QStringLiteral("kiosk-09"), QStringLiteral("T09")).ok());
    EXPECT_FALSE(QFile::exists(db));
    ASSERT_TRUE(admin.init().ok());
    ASSERT_TRUE(admin.addTerminal(QStringLiteral("kiosk-09"), QStringLiteral("T09")).ok());
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcTerminal WHERE ComputerName = 'KIOSK-09'"), 1);
    QString text;
    QTextStream out(&text);
    ASSERT_TRUE(admin.writePunches(out, {}).ok());
    out.flush();
    EXPECT_EQ(text, QStringLiteral("empnum,TransDate,TransType,ControlCode,Terminal,EntryDate\n"));
}

TEST_F(PayrollAdminTest, EnrollRegistersEveryImageOrNothing)
{
    ASSERT_TRUE(admin.init().ok());
    write(QStringLiteral("e.csv"), "empnum,Lastname\n10001,Cruz\n");
    ASSERT_TRUE(admin.importEmployees(dir.filePath(QStringLiteral("e.csv")), QStringLiteral("tbpMaster")).ok());
    const QString finger1 = dir.filePath(QStringLiteral("f1.png"));
    const QString finger2 = dir.filePath(QStringLiteral("f2.png"));
    ASSERT_TRUE(fpsynth::FingerprintSynthesizer::toQImage(fpsynth::FingerprintSynthesizer::impression(11, 0)).save(finger1));
    ASSERT_TRUE(fpsynth::FingerprintSynthesizer::toQImage(fpsynth::FingerprintSynthesizer::impression(12, 0)).save(finger2));
    const QString blank = dir.filePath(QStringLiteral("blank.png"));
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
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcFingerPrint"), 0);

    ASSERT_TRUE(admin.enrollFingerprints(QStringLiteral("10001"), {finger1, finger2}).ok());
    ASSERT_TRUE(admin.enrollFingerprints(QStringLiteral("10001"), {finger1}).ok());
    EXPECT_EQ(count(db, "SELECT count(*) FROM tbcFingerPrint WHERE empnum = '10001' AND hex(substr(FingerPrint, 1, 4)) = '464D5200'"), 3);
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

} // namespace
