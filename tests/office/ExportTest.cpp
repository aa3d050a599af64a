// The payroll exports written to real files and read back: CSV parsed, PDF by
// its page count and text (poppler-utils), failures leaving no file behind; the
// time sheet's employees and periods as the masters and the filter give them.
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

// Three employees cover the main cases of a sheet: one with a day lacking its OUT, one without a
// department, one without punches. Each test gets a fresh fixture and with it a fresh payroll
// file, so punches or shifts added by one test do not reach another.
class ExportTest : public ::testing::Test
{
protected:
    // Leaves 13 punches: two employees with an IN and an OUT on three days make 12, and the lone
    // IN on March 5 is the last. The row counts and totals in the tests rest on these numbers.
    void SetUp() override
    {
        file.exec(QStringLiteral("INSERT INTO tbcDepartment (Code, Description) VALUES ('ACC', 'Accounting')"));
        // The comma in the last name makes the CSV writer quote the cell, so reading it back tests
        // the quoting too.
        file.addEmployee(QStringLiteral("10201"), QStringLiteral("Cruz, Jr."), QStringLiteral("Ana"), {},
                         QStringLiteral("ACC"));
        // A name a spreadsheet would run as a formula.
        file.addEmployee(QStringLiteral("10202"), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("Ben"), {}, {});
        // Without a punch: absent on every date, yet on the sheet.
        file.addEmployee(QStringLiteral("10203"), QStringLiteral("Reyes"), QStringLiteral("Lita"), {},
                         QStringLiteral("ACC"));
        for (const char *empNum : {"10201", "10202"})
            for (int day = 2; day <= 4; ++day) {
                // The zero before the day is fixed text, so this works for days 2 to 9 only.
                const QString date = QStringLiteral("2026-03-0%1").arg(day);
                punch(empNum, date + QStringLiteral(" 08:00:00"), "1");
                punch(empNum, date + QStringLiteral(" 17:00:00"), "3");
            }
        punch("10201", QStringLiteral("2026-03-05 08:00:00"), "1"); // no OUT
    }
    // Stores one punch directly in the table. Type "1" is read back as an IN and "3" closes it as
    // the OUT.
    void punch(const char *empNum, const QString &when, const char *type)
    {
        file.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) "
                                 "VALUES (?, ?, ?, 'C', 'T01')"),
                  {QString::fromLatin1(empNum), when, QString::fromLatin1(type)});
    }
    // Reads the file with the program's own CSV parser, so cells come back without their quotes.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failure the caller's check of the row count stops the test.
    QList<QStringList> readCsv(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const CsvParseResult parsed = parseCsv(QString::fromUtf8(f.readAll()));
        EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString();
        return parsed.records;
    }
    // Gives what the program printed on its standard output. A program that does not start or
    // takes over 30 seconds is reported as a failure, and the test goes on with the text received
    // so far.
    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Declared before admin, which is built on its connection and must be destroyed before it.
    TempPayrollFile file;
    SqlPayrollAdministration admin{*file.connection, DatabaseSettings::Kind::Embedded};
    // Empty employee and department fields select everyone. Both days belong to the period.
    PunchFilter march{QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}};
    // Monday to Friday, five dates. The last of them, March 6, has no punch at all.
    PunchFilter week{QDate(2026, 3, 2), QDate(2026, 3, 6), {}, {}};
};

TEST(CsvCell, QuotesAndMakesFormulasInert)
{
    // A cell starting with =, +, - or @ gets an apostrophe in front, which makes a spreadsheet
    // take it as text; even "-2" is treated so. Quoting comes after that: "=a,b" first becomes
    // '=a,b and is then quoted for its comma, so the apostrophe stands inside the quotes.
    const std::pair<const char *, const char *> cases[] = {
        {"plain", "plain"},          {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"=1+2", "'=1+2"},   {"+1", "'+1"},
        {"-2", "'-2"},               {"@SUM(A1)", "'@SUM(A1)"}, {"=a,b", "\"'=a,b\""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(csvCell(QString::fromUtf8(in)).toStdString(), out) << in;
    // A record ends with a carriage return and a line feed, the last one included.
    EXPECT_EQ(csvRecord({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a,b\r\n"));
}

TEST_F(ExportTest, PunchesCsvReadsBackNewestFirst)
{
    const QString path = file.dir.filePath(QStringLiteral("punches.csv"));
    // toFile supplies the device and the callback writes to it. The callback's status becomes part
    // of the result, so a failed query is seen here as well as a failed write.
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writePunchesCsv(admin, march, out);
                }).ok());
    const QList<QStringList> rows = readCsv(path);
    // The heading and the 13 punches made in SetUp, all of which fall in March.
    ASSERT_EQ(rows.size(), 1 + 13);
    EXPECT_EQ(rows.first(), OfficeExport::punchColumns());
    // The lone IN of March 5 is the latest punch of all, so it must stand first.
    EXPECT_EQ(rows.at(1).at(0), QStringLiteral("10201"));
    EXPECT_EQ(rows.at(1).at(4), QStringLiteral("2026-03-05 08:00:00"));
    EXPECT_EQ(rows.at(1).at(6), QStringLiteral("TIME IN"));
    EXPECT_EQ(rows.at(1).at(1), QStringLiteral("Cruz, Jr."));
    // The file holds personal data, so neither the group nor others may read it. Masking the
    // permissions leaves the owner's bits out of the comparison.
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(ExportTest, TimeSheetCsvHasEveryDateAndTotalsThatAddUpWithInertFormulas)
{
    const auto sheet = OfficeExport::timeSheet(admin, week);
    ASSERT_TRUE(sheet.ok()) << sheet.status.description().toStdString();
    const QString path = file.dir.filePath(QStringLiteral("sheet.csv"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writeTimeSheetCsv(sheet.value, out);
                }).ok());
    const QList<QStringList> rows = readCsv(path);
    // Three employees, each with the five dates and a total.
    ASSERT_EQ(rows.size(), 1 + 3 * 6);
    // Row 0 is the heading. Rows 1 to 6 belong to 10201, 7 to 12 to 10202 and 13 to 18 to 10203,
    // the sixth of each block being its TOTAL.
    EXPECT_EQ(rows.first(), OfficeExport::timeSheetColumns());
    // From 08:00 to 17:00 is nine hours, 540 minutes. No shift is set in this test, so no break is
    // taken off.
    EXPECT_EQ(rows.at(1).mid(0, 10), (QStringList{"10201", "Cruz, Jr.", "Ana", "ACC", "2026-03-02", "2026-03-02 08:00:00",
                                       "2026-03-02 17:00:00", "540", "9:00", ""}));
    // March 5 has an IN only, so the day is flagged and adds no minutes.
    EXPECT_EQ(rows.at(4).at(9), QStringLiteral("NO OUT"));
    EXPECT_EQ(rows.at(5).mid(4, 6), (QStringList{"2026-03-06", "", "", "0", "0:00", "ABSENT"}));
    // Three full days give 3 x 540 = 1620 minutes, or 27:00. The flagged day is March 5 and the
    // absent one March 6.
    EXPECT_EQ(rows.at(6).mid(4, 6), (QStringList{"TOTAL", "", "", "1620", "27:00", "1 flagged, 1 absent"}));
    EXPECT_EQ(rows.at(7).at(1), QStringLiteral("'=HYPERLINK(\"x\")"));
    EXPECT_EQ(rows.at(13).mid(0, 10), (QStringList{"10203", "Reyes", "Lita", "ACC", "2026-03-02", "", "", "0", "0:00", "ABSENT"}));
    EXPECT_EQ(rows.at(18).mid(4, 6), (QStringList{"TOTAL", "", "", "0", "0:00", "5 absent"}));
    // Each employee's Minutes and Hours columns add up to the TOTAL row's.
    qint64 minutes = 0, hoursAsMinutes = 0;
    // Skips the heading and relies on each TOTAL row coming after the dates it sums up.
    for (const QStringList &row : rows.mid(1)) {
        const QStringList hm = row.at(8).split(QLatin1Char(':'));
        ASSERT_EQ(hm.size(), 2) << row.join(QLatin1Char(',')).toStdString();
        // Turns the hours shown back into minutes, 27:00 into 27 x 60 + 0 = 1620, to find any
        // rounding between the two columns.
        const qint64 shown = hm.at(0).toLongLong() * 60 + hm.at(1).toLongLong();
        EXPECT_EQ(shown, row.at(7).toLongLong());
        if (row.at(4) == QLatin1String("TOTAL")) {
            EXPECT_EQ(row.at(7).toLongLong(), minutes) << row.at(0).toStdString();
            EXPECT_EQ(shown, hoursAsMinutes) << row.at(0).toStdString();
            // The sums start again for the next employee; without this the second TOTAL would be
            // compared with the minutes of two people.
            minutes = hoursAsMinutes = 0;
        } else {
            minutes += row.at(7).toLongLong();
            hoursAsMinutes += shown;
        }
    }
}

TEST_F(ExportTest, TimeSheetPdfHasAPagePerEmployeeWithTheirDaysAndASignatureLine)
{
    // Missing tools fail the test instead of skipping it, so the PDF checks cannot drop out
    // unnoticed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext and pdfinfo (poppler-utils) are needed";
    const auto sheet = OfficeExport::timeSheet(admin, week);
    ASSERT_TRUE(sheet.ok());
    const QString path = file.dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    // The last argument gives descriptions for department codes; from it the third
                    // page can show "Accounting (ACC)" and not the bare code.
                    return OfficeExport::writeTimeSheetPdf(sheet.value, {QStringLiteral("Acme Foods"), week.from, week.to},
                                                           out, {}, {{QStringLiteral("ACC"), QStringLiteral("Accounting")}});
                }).ok());
    // One page for each of the three employees, the one without punches included.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    // Giving the same number as first and last page limits pdftotext to that page, and "-" sends
    // the text to standard output, where run() picks it up.
    auto page = [&](int number) {
        const QString n = QString::number(number);
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path,
                                                 QStringLiteral("-")});
    };
    const QString first = page(1);
    // The totals line is looked for in two pieces, which leaves the wording between "1 " and ", 1
    // absent" open.
    for (const char *text : {"Acme Foods", "2026-03-02 to 2026-03-06", "10201", "Cruz, Jr., Ana", "2026-03-04",
                             "NO OUT", "ABSENT", "27:00", "Total: 3 day(s) worked; 1 ", ", 1 absent",
                             "Employee's signature"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(text))) << text << " not in:\n" << first.toStdString();
    // Ben is the second employee, so his name here would mean that two people share a page.
    EXPECT_FALSE(first.contains(QStringLiteral("Ben")));
    // The employee without punches is named as the masters have them.
    const QString third = page(3);
    for (const char *text : {"10203", "Reyes, Lita", "Accounting (ACC)", "0 day(s) worked; 5 absent", "absent"})
        EXPECT_TRUE(third.contains(QString::fromUtf8(text))) << text << " not in:\n" << third.toStdString();
    EXPECT_FALSE(third.contains(QStringLiteral("not in the masters")));
}

TEST_F(ExportTest, TimeSheetListsTheEmployeesTheFilterSelectsFromBothMasters)
{
    // Only in the time-keeping master, without punches.
    file.addEmployee(QStringLiteral("10204"), QStringLiteral("Lim"), QStringLiteral("Joy"), {}, QStringLiteral("ACC"),
                     QStringLiteral("tbcMaster"));
    // Punches of a number in neither master: on the sheet, by number only.
    punch("777", QStringLiteral("2026-03-03 08:00:00"), "1");
    // Gives number/last name for each employee listed. A number without a master record has no
    // name and shows as "777/".
    auto numbers = [&](const QString &empNum, const QString &department) {
        const auto sheet = OfficeExport::timeSheet(admin, {week.from, week.to, empNum, department});
        EXPECT_TRUE(sheet.ok()) << sheet.status.description().toStdString();
        QStringList listed;
        for (const TimeSheetEmployee &e : sheet.value)
            listed << e.empNum + QLatin1Char('/') + e.lastName;
        return listed;
    };
    // Ordered by the value of the number: compared as text, 777 would come after 10204.
    EXPECT_EQ(numbers({}, {}), (QStringList{"777/", "10201/Cruz, Jr.", "10202/=HYPERLINK(\"x\")", "10203/Reyes",
                                            "10204/Lim"}));
    // Leaves out 10202, who has no department, and 777, which no master knows and which so has
    // none either.
    EXPECT_EQ(numbers({}, QStringLiteral("ACC")), (QStringList{"10201/Cruz, Jr.", "10203/Reyes", "10204/Lim"}));
    // Choosing one employee works with a master record and no punch, as here, and also with
    // punches and no master record, as for 777 below.
    EXPECT_EQ(numbers(QStringLiteral("10203"), {}), QStringList{"10203/Reyes"});
    EXPECT_EQ(numbers(QStringLiteral("10204"), {}), QStringList{"10204/Lim"});
    EXPECT_EQ(numbers(QStringLiteral("777"), {}), QStringList{"777/"});
}

TEST_F(ExportTest, TimeSheetRefusesAnUnknownEmployeeAndABadPeriodWithItsDatesAsGiven)
{
    // This one punch in March is what makes the April case for 888 below a refusal: the number is
    // known from punches, but not in that period.
    punch("888", QStringLiteral("2026-03-03 08:00:00"), "1");
    const struct
    {
        PunchFilter filter;
        const char *message;
    } cases[] = {
        {{QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("99999"), {}},
         "Employee 99999 is not in the masters and has no punch in this period."},
        // Not in the masters, with punches outside the period only.
        {{QDate(2026, 4, 1), QDate(2026, 4, 30), QStringLiteral("888"), {}},
         "Employee 888 is not in the masters and has no punch in this period."},
        {{QDate(2026, 12, 28), QDate(2026, 12, 18), {}, {}},
         "The period ends (2026-12-18) before it starts (2026-12-28)."},
        // A day apart: the punches' wider period (a day on either side) would pass.
        {{QDate(2026, 12, 19), QDate(2026, 12, 18), QStringLiteral("10201"), {}},
         "The period ends (2026-12-18) before it starts (2026-12-19)."},
        {{QDate(2026, 3, 1), QDate(), {}, {}}, "The period needs a first and a last day."},
        {{QDate(2025, 3, 1), QDate(2026, 3, 2), {}, {}}, "A time sheet covers at most 366 days; this period has 367."},
    };
    // The whole message is compared, so the dates must appear as the caller gave them. In the last
    // case March 1, 2025 to February 28, 2026 is 365 days, and two days of March make 367.
    for (const auto &c : cases) {
        const auto sheet = OfficeExport::timeSheet(admin, c.filter);
        EXPECT_FALSE(sheet.ok()) << c.message;
        EXPECT_EQ(sheet.status.description().toStdString(), c.message);
    }
}

TEST_F(ExportTest, AFailedOrCancelledExportLeavesNoFile)
{
    // A folder that cannot be written: a clear error, nothing left behind.
    const QString locked = file.dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // The owner can list and enter the folder but not create a file in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DbStatus refused = OfficeExport::toFile(locked + QStringLiteral("/p.csv"), [&](QIODevice &out) {
        return OfficeExport::writePunchesCsv(admin, march, out);
    });
    // Made writable again before the checks, so that the temporary folder can be removed whatever
    // they find.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root may write despite the permission bits, so the refusal can be expected only of other
    // users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.description().contains(QStringLiteral("Cannot write"))) << refused.description().toStdString();
        EXPECT_TRUE(QDir(locked).isEmpty());
    }
    // The callback would succeed, so the failure has to come from the folder that does not exist.
    const DbStatus missing = OfficeExport::toFile(file.dir.filePath(QStringLiteral("none/p.csv")),
                                                  [](QIODevice &) { return DbStatus::success(); });
    EXPECT_FALSE(missing.ok());

    // Cancelled half-way: the older file of that name stays as it was, no temporary file remains.
    const QString path = file.dir.filePath(QStringLiteral("old.csv"));
    {
        // The inner block closes the file, which puts its content on disk before the export
        // starts.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export\n");
    }
    // Bytes are written before the progress callback answers false, so there really is a
    // half-written export to throw away when it is cancelled.
    const DbStatus cancelled = OfficeExport::toFile(path, [&](QIODevice &out) {
        out.write("half a file");
        return OfficeExport::writePunchesCsv(admin, march, out, [](qint64) { return false; });
    });
    EXPECT_EQ(cancelled.description(), QStringLiteral("Cancelled."));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older export\n"));
    // The filter finds the name anywhere in a file name, so a leftover such as old.csv.tmp would
    // be counted as a second file.
    EXPECT_EQ(QDir(file.dir.path()).entryList(QDir::Files).filter(QStringLiteral("old.csv")).size(), 1);
}

} // namespace

namespace {

// The day results in the exports: a department's week of DAY shifts and a holiday on its Friday.
TEST_F(ExportTest, TimeSheetAndSummaryCarryTheDayResults)
{
    // Nine hours less the 60 minute break leave 480 scheduled minutes a day, the number the rows
    // below are built on.
    Shift day;
    day.code = QStringLiteral("DAY");
    day.start = QTime(8, 0);
    day.end = QTime(17, 0);
    day.breakMinutes = 60;
    ASSERT_TRUE(admin.saveShift(day).ok());
    // Entries 0 to 4 are Monday to Friday; the other two stay empty, which means no shift.
    WorkWeek week5;
    for (int d = 0; d < 5; ++d)
        week5.shiftCodes[size_t(d)] = QStringLiteral("DAY");
    // Applies to 10201 and 10203. 10202 has no department and so gets no schedule.
    ASSERT_TRUE(admin.setDepartmentWeek(QStringLiteral("ACC"), week5).ok());
    // The kind has to be there first, as a holiday of an unknown kind is refused.
    ASSERT_TRUE(admin.addHolidayKind(QStringLiteral("regular")).ok());
    ASSERT_TRUE(admin.addHoliday({QDate(2026, 3, 6), QStringLiteral("regular"), QString(), QString()}).ok());

    const auto sheet = OfficeExport::timeSheet(admin, week);
    ASSERT_TRUE(sheet.ok()) << sheet.status.description().toStdString();
    const QString path = file.dir.filePath(QStringLiteral("sheet.csv"));
    ASSERT_TRUE(OfficeExport::toFile(path, [&](QIODevice &out) {
                    return OfficeExport::writeTimeSheetCsv(sheet.value, out);
                }).ok());
    const QList<QStringList> rows = readCsv(path);
    ASSERT_EQ(rows.size(), 1 + 3 * 6);
    // Kind, Shift, Holiday, Scheduled, Worked, Regular, Late, Undertime, Overtime, Night, Break, Schedule
    EXPECT_EQ(rows.at(1).mid(10, 12), (QStringList{"working day", "DAY", "", "480", "480", "480", "0", "0", "0", "0", "60", ""}));
    // A day without its OUT keeps its 480 scheduled minutes but counts none as worked.
    EXPECT_EQ(rows.at(4).mid(10, 5), (QStringList{"incomplete", "DAY", "", "480", "0"}));
    // The holiday takes the scheduled time down to 0, while the shift of that weekday is still
    // named.
    EXPECT_EQ(rows.at(5).mid(10, 5), (QStringList{"holiday", "DAY", "regular", "0", "0"}));
    // Starts at Scheduled, as the TOTAL has no kind or shift to check. Four days without the
    // holiday give 4 x 480 = 1920, three complete days 3 x 480 = 1440, and their breaks 3 x 60 =
    // 180.
    EXPECT_EQ(rows.at(6).mid(13, 9), (QStringList{"1920", "1440", "1440", "0", "0", "0", "0", "180", ""}));
    // Without a department week: computed without scheduled time, and said so.
    EXPECT_EQ(rows.at(7).mid(10, 12), (QStringList{"working day", "", "", "0", "540", "540", "0", "0", "0", "0", "0", "none"}));

    const QString summaryPath = file.dir.filePath(QStringLiteral("summary.csv"));
    OfficeExport::CsvOptions options;
    // With this separator a comma is an ordinary character, which is why "Cruz, Jr." stands
    // without quotes in the line checked below.
    options.separator = QLatin1Char(';');
    options.byteOrderMark = true;
    ASSERT_TRUE(OfficeExport::toFile(summaryPath, [&](QIODevice &out) {
                    return OfficeExport::writeSummaryCsv(sheet.value, week.from, week.to, out, options);
                }).ok());
    QFile summary(summaryPath);
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QByteArray bytes = summary.readAll();
    // The byte order mark takes three bytes in UTF-8. They are cut off before the split, or the
    // first heading would not match.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The heading and one line for each employee, in place of one for each date.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), OfficeExport::summaryColumns().join(QLatin1Char(';')));
    EXPECT_EQ(lines.at(1), QStringLiteral("10201;Cruz, Jr.;Ana;ACC;2026-03-02;2026-03-06;3;0;1;0;1;1920;1440;1440;0;0;0;0;180;"));
    // The 4 stands for the shift days without a punch: the holiday on Friday is not counted as an
    // absence. The scheduled time is still 4 x 480 = 1920.
    EXPECT_EQ(lines.at(3), QStringLiteral("10203;Reyes;Lita;ACC;2026-03-02;2026-03-06;0;0;1;4;0;1920;0;0;0;0;0;0;0;"));
}

} // namespace
