// The payroll exports written to real files and read back: CSV parsed, PDF by
// its page count and text (poppler-utils), failures leaving no file behind.
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-admin/CsvReader.h"
#include "office/CsvCell.h"
#include "office/OfficeExport.h"
#include "support/TempPayrollFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('ACC', 'Accounting')"));
        file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz, Jr."), QStringLiteral("Ana"), {},
                         QStringLiteral("ACC"));
        // A name a spreadsheet would run as a formula.
        file.addEmployee(QStringLiteral("10202"), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("Ben"), {}, {});
        for (const char *empNum : {"10201", "10202"})
            for (int day = 2; day <= 4; ++day) {
                const QString date = QStringLiteral("2026-03-0%1").arg(day);
                punch(empNum, date + QStringLiteral(" 08:00:00"), "1");
                punch(empNum, date + QStringLiteral(" 17:00:00"), "3");
            }
        punch("10201", QStringLiteral("2026-03-05 08:00:00"), "1"); // no OUT
    }
    void punch(const char *empNum, const QString &when, const char *type)
    {
        file.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                 "VALUES (?, ?, ?, 'C', 'T01')"),
                  {QString::fromLatin1(empNum), when, QString::fromLatin1(type)});
    }
    QList<QStringList> readCsv(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const CsvParseResult parsed = parseCsv(QString::fromUtf8(f.readAll()));
        EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString();
        return parsed.records;
    }
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TempPayrollFile file;
    SqlPayrollAdministration admin{*file.connection, DatabaseSettings::Kind::Embedded};
    PunchFilter march{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}};
};

TEST(CsvCell, QuotesAndMakesFormulasInert)
{
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},          {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"=1+2", "'=1+2"},   {"+1", "'+1"},
        {"-2", "'-2"},               {"@SUM(A1)", "'@SUM(A1)"}, {"=a,b", "\"'=a,b\""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(csvCell(QString::fromUtf8(in)).toStdString(), out) << in;
    EXPECT_EQ(csvRecord({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a,b\r\n"));
}

TEST_F(ExportTest, PunchesCsvReadsBackNewestFirst)
{
    const QString path = file.dir.filePath(QStringLiteral("punches.csv"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writePunchesCsv(admin, march, out);
                }).ok());
    const QList<QStringList> rows = readCsv(path);
    ASSERT_EQ(rows.size(), 1 + 13);
    EXPECT_EQ(rows.first(), OfficeExport::punchColumns());
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("10201"));
    EXPECT_EQ(rows.at(1).at(4), QStringLiteral("2026-03-05 08:00:00"));
    EXPECT_EQ(rows.at(1).at(6), QStringLiteral("TIME IN"));
    EXPECT_EQ(rows.at(1).at(1), QStringLiteral("Cruz, Jr."));
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(ExportTest, TimeSheetCsvHasDaysAndTotalsWithInertFormulas)
{
    const auto sheet = OfficeExport::timeSheet(admin, march);
    ASSERT_TRUE(sheet.ok()) << sheet.status.description().toStdString();
    const QString path = file.dir.filePath(QStringLiteral("sheet.csv"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writeTimeSheetCsv(sheet.value, out);
                }).ok());
    const QList<QStringList> rows = readCsv(path);
    // 10201: 4 days and a total; 10202: 3 days and a total.
    ASSERT_EQ(rows.size(), 1 + 5 + 4);
    EXPECT_EQ(rows.first(), OfficeExport::timeSheetColumns());
    EXPECT_EQ(rows.at(1), (QStringList{"10201", "Cruz, Jr.", "Ana", "ACC", "2026-03-02", "2026-03-02 08:00:00",
                                       "2026-03-02 17:00:00", "9.00", ""}));
    EXPECT_EQ(rows.at(4).at(8), QStringLiteral("NO OUT"));
    EXPECT_EQ(rows.at(5).mid(4), (QStringList{"TOTAL", "", "", "27.00", "1 flagged"}));
    EXPECT_EQ(rows.at(6).at(1), QStringLiteral("'=HYPERLINK(\"x\")"));
}

TEST_F(ExportTest, TimeSheetPdfHasAPagePerEmployeeWithTheirDaysAndASignatureLine)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext and pdfinfo (poppler-utils) are needed";
    const auto sheet = OfficeExport::timeSheet(admin, march);
    ASSERT_TRUE(sheet.ok());
    const QString path = file.dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writeTimeSheetPdf(sheet.value, {QStringLiteral("Acme Foods"), march.from,
                                                                         march.to}, out);
                }).ok());
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("1"), path,
                                                            QStringLiteral("-")});
    for (const char *text : {"Acme Foods", "2026-03-01 to 2026-03-31", "10201", "Cruz, Jr., Ana", "2026-03-04",
                             "NO OUT", "27.00", "Employee's signature"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << " not in:\n" << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Ben")));
}

TEST_F(ExportTest, AFailedOrCancelledExportLeavesNoFile)
{
    // A folder that cannot be written: a clear error, nothing left behind.
    const QString locked = file.dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DbStatus refused = OfficeExport::toFile(locked + QStringLiteral("/p.csv"), [&](QIODevice &out) {
        return OfficeExport::writePunchesCsv(admin, march, out);
    });
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.description().contains(QStringLiteral("Cannot write"))) << refused.description().toStdString();
        EXPECT_TRUE(QDir(locked).isEmpty());
    }
    const DbStatus missing = OfficeExport::toFile(file.dir.filePath(QStringLiteral("none/p.csv")),
                                                  [](QIODevice &) { return DbStatus::success(); });
    EXPECT_FALSE(missing.ok());

    // Cancelled half-way: the older file of that name stays as it was, no temporary file remains.
    const QString path = file.dir.filePath(QStringLiteral("old.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export\n");
    }
    const DbStatus cancelled = OfficeExport::toFile(path, [&](QIODevice &out) {
        out.write("half a file");
        return OfficeExport::writePunchesCsv(admin, march, out, [](qint64) { return false; });
    });
    EXPECT_EQ(cancelled.description(), QStringLiteral("Cancelled."));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older export\n"));
    EXPECT_EQ(QDir(file.dir.path()).entryList(QDir::Files).filter(QStringLiteral("old.csv")).size(), 1);
}

} // namespace
