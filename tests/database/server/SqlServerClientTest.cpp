// What the kiosk does with what comes back from SQL Server over FreeTDS, where
// no server is needed to show it: time columns arriving as text or as the
// driver's SQL_SS_TIME2_STRUCT bytes, the driver's marks on error texts, and
// arguments too long for the procedures. Results are read through the same
// reader the server connection uses, from real SQLite queries.
#include "database/SqlResultReader.h"
#include "database/server/ServerErrorText.h"
#include "database/server/SqlServerArguments.h"
#include "database/server/SqlServerTimeValues.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The bytes of an SQL_SS_TIME2_STRUCT as the driver fills it: hour, minute, second, padding, fraction.
QByteArray time2Struct(quint16 hour, quint16 minute, quint16 second, quint32 nanoseconds)
{
    // Twelve zeroed bytes: three 16-bit fields at 0, 2 and 4, two bytes of padding at 6, the
    // 32-bit fraction at 8. Values go in with the machine's own byte order, as in a struct in
    // memory; on a little-endian machine 07:30:05 starts 07 00 1e 00 05 00.
    QByteArray bytes(12, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    qToUnaligned(hour, data);
    qToUnaligned(minute, data + 2);
    qToUnaligned(second, data + 4);
    qToUnaligned(nanoseconds, data + 8);
    return bytes;
}

// One conversion has to cope with every form the column may arrive in, and must report what it
// cannot read instead of passing on a wrong time.
TEST(SqlServerTimeValues, TextAndDriverBytesBecomeTimesAndAnythingElseFails)
{
    // Qt reads an unknown type into a buffer as wide as the column's display size: 8 bytes for
    // time(0), the fraction cut off; on a second read it keeps a 64 KiB buffer of which only the
    // first bytes mean anything.
    QByteArray cut = time2Struct(7, 30, 5, 0).left(8);
    // The filler is deliberately not zero. Taken as a fraction, 5a5a5a5a is 1515870810
    // nanoseconds, more than a whole second, so a conversion that read past the eighth byte here
    // would fail the case.
    QByteArray padded = time2Struct(7, 30, 5, 0).left(8) + QByteArray(65536, '\x5a');
    struct Case
    {
        const char *what;
        QVariant value;
        QVariant expected; // invalid: NULL stays NULL, or with fails = true, refused
        // Defaults to false, so that just the refused cases need to spell it out.
        bool fails = false;
    };
    // Fractions are cut to milliseconds, not rounded: 23:59:59.9999999 gives 999 ms and does not
    // roll over to midnight, and 500000000 ns gives 500 ms. The bad fraction, 1000000000, is one
    // above the largest valid value. The number 73005 resembles 07:30:05 but is refused, since a
    // number is not one of the accepted forms.
    const Case cases[] = {
        {"style 108 text", QStringLiteral("07:30:05"), QTime(7, 30, 5)},
        {"char(8) of midnight", QStringLiteral("00:00:00"), QTime(0, 0)},
        {"time(7) as text", QStringLiteral("23:59:59.9999999"), QTime(23, 59, 59, 999)},
        {"whole struct", time2Struct(17, 15, 0, 500000000), QTime(17, 15, 0, 500)},
        {"struct cut to the display size", cut, QTime(7, 30, 5)},
        {"struct in an oversized buffer", padded, QTime(7, 30, 5)},
        {"already a time", QTime(8, 1, 2), QTime(8, 1, 2)},
        {"NULL", QVariant(), QVariant()},
        {"hour 24 as text", QStringLiteral("24:00:00"), QVariant(), true},
        {"one-digit hour", QStringLiteral("7:30:05"), QVariant(), true},
        {"a date", QStringLiteral("12/15/2026"), QVariant(), true},
        {"struct with hour 25", time2Struct(25, 0, 0, 0), QVariant(), true},
        {"struct with a fraction of a whole second", time2Struct(1, 2, 3, 1000000000u), QVariant(), true},
        {"too few bytes", QByteArray("\x07\x00\x1e", 3), QVariant(), true},
        {"a number", 73005, QVariant(), true},
    };
    for (const Case &c : cases) {
        const DbResult<QVariant> time = SqlServerTimeValues::toTime(c.value);
        EXPECT_EQ(time.ok(), !c.fails) << c.what;
        // A refused value has no result worth comparing, so the refused cases end with the check
        // above.
        if (!c.fails) {
            EXPECT_EQ(time.value, c.expected) << c.what;
        }
    }
}

// An in-memory SQLite database supplies genuine query results: bound byte arrays and texts come
// back as column values, with no server or table needed.
class SqlServerResults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A connection name of its own leaves Qt's default connection alone.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqlserver-results"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
    }
    void TearDown() override
    {
        m_db.close();
        // The member must let go of the connection before it is removed by name; Qt warns that a
        // connection is still in use while a handle to it exists.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlserver-results"));
    }

    // The rows of a real query, read by the reader the server connection uses.
    DbRecordSet read(const QString &text, const QVariantList &values)
    {
        // The checks in this helper are EXPECT and not ASSERT, because ASSERT cannot be used in a
        // function that returns a value.
        QSqlQuery query(m_db);
        // Has to be set before the query runs. The rows can then be walked through once, from
        // first to last.
        query.setForwardOnly(true);
        EXPECT_TRUE(query.prepare(text)) << query.lastError().text().toStdString();
        // Placeholders are bound by position, counted from 0 in the order they stand in the text.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        return readRecordSet(query);
    }

    QSqlDatabase m_db;
};

TEST_F(SqlServerResults, TheTimeRecordsTimeColumnsAreTimesByName)
{
    // The three values fill Monday's Time Out, then Tuesday's Time In and Time Out. Time Out thus
    // holds struct bytes in one row and text in the next, so the form has to be judged value by
    // value. The column names come from the first SELECT.
    const DbRecordSet rows = read(QStringLiteral("SELECT '2026-12-14' AS \"Date\", 'Monday' AS \"Day\", "
                                                 "NULL AS \"Time In\", ? AS \"Time Out\" "
                                                 "UNION ALL SELECT '2026-12-15', 'Tuesday', ?, ?"),
                                  {time2Struct(17, 0, 0, 0), QStringLiteral("07:30:00"), QStringLiteral("17:15:00")});
    const auto restored = SqlServerTimeValues::restore(QStringLiteral("proc_TIMEKEEPING_DTRInquery"), rows);
    ASSERT_TRUE(restored.ok()) << restored.status.description().toStdString();
    // A missing punch has to stay NULL; midnight in its place would look like a real time.
    EXPECT_TRUE(restored.value.isNull(0, QStringLiteral("Time In")));
    EXPECT_EQ(restored.value.value(0, QStringLiteral("Time Out")), QVariant(QTime(17, 0)));
    EXPECT_EQ(restored.value.value(1, QStringLiteral("Time In")), QVariant(QTime(7, 30)));
    EXPECT_EQ(restored.value.value(1, QStringLiteral("Time Out")), QVariant(QTime(17, 15)));
    // A text column beside the times must come through unchanged.
    EXPECT_EQ(restored.value.value(1, QStringLiteral("Day")).toString(), QStringLiteral("Tuesday"));
}

TEST_F(SqlServerResults, TheRecentLogsTimeIsTheSecondColumnWhateverItsName)
{
    // The aliases say nothing about time, so the column can be found just by its place in the
    // result.
    const DbRecordSet rows = read(QStringLiteral("SELECT '2026-12-16' AS d, ? AS t, 'OUT' AS ty, '5001' AS e, NULL AS n"),
                                  {QStringLiteral("23:59:59")});
    const auto restored = SqlServerTimeValues::restore(QStringLiteral("PROC_TIMEKEEPING_GETEMPLOYEELOGS2"), rows);
    ASSERT_TRUE(restored.ok());
    // Columns count from 0, so index 1 is the second one.
    EXPECT_EQ(restored.value.value(0, 1), QVariant(QTime(23, 59, 59)));
    // An employee number made of digits stays text and is not mistaken for a time.
    EXPECT_EQ(restored.value.value(0, 3).toString(), QStringLiteral("5001"));
}

TEST_F(SqlServerResults, AValueThatIsNoTimeFailsTheCallNamingTheColumnAndOtherResultsStayAsTheyAre)
{
    // Two bytes cannot hold even the hour, minute and second, which take six.
    const DbRecordSet garbage = read(QStringLiteral("SELECT '2026-12-15' AS \"Date\", 'Tuesday' AS \"Day\", "
                                                    "? AS \"Time In\", NULL AS \"Time Out\""),
                                     {QByteArray("\x01\x02", 2)});
    const auto refused = SqlServerTimeValues::restore(QStringLiteral("proc_TIMEKEEPING_DTRInquery"), garbage);
    EXPECT_FALSE(refused.ok());
    // The column's name in the message tells a maintainer which value of the result was bad.
    EXPECT_TRUE(refused.status.description().contains(QLatin1String("Time In")));

    // The third column has a familiar name and a value that reads as a time, but it comes from
    // another procedure. The procedure decides whether anything is converted, so the text must
    // survive as text.
    const DbRecordSet last = read(QStringLiteral("SELECT '2026-12-15 07:30:00' AS Transdate, '1' AS TransType, "
                                                 "'07:30:00' AS \"Time In\""),
                                  {});
    const auto same = SqlServerTimeValues::restore(QStringLiteral("proc_TIMEKEEPING_GetEmployeeLastHandPunch"), last);
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.value.value(0, 2), QVariant(QStringLiteral("07:30:00")));
}

TEST(ServerErrorText, TheDriversMarksGoAndTheMessageStays)
{
    struct Case
    {
        const char *raw;
        const char *shown;
    };
    // Marks go from the front of each joined record, but one quoted inside a message stays, as in
    // the control code case. The PostgreSQL-style text loses its ERROR prefix and the trailing
    // line about executing the query. The last case has two blanks in a row, which must not be
    // squeezed into one.
    const Case cases[] = {
        {"[FreeTDS][SQL Server]Employee 99999 is not in the employee masters.",
         "Employee 99999 is not in the employee masters."},
        {"[unixODBC][FreeTDS][SQL Server]Login failed for user 'clerk'.", "Login failed for user 'clerk'."},
        {"[unixODBC][Driver Manager]Can't open lib 'FreeTDS' : file not found",
         "Can't open lib 'FreeTDS' : file not found"},
        // Qt joins the driver's records with blanks.
        {"[FreeTDS][SQL Server]Cannot insert the value NULL. [FreeTDS][SQL Server]The statement has been terminated.",
         "Cannot insert the value NULL. The statement has been terminated."},
        {"[FreeTDS][SQL Server]The control code '[FreeTDS]1' does not agree with the punch.",
         "The control code '[FreeTDS]1' does not agree with the punch."},
        {"[FreeTDS][SQL Server]Timeout expired", "Timeout expired"},
        {"ERROR: The employee number is empty.;\nError while executing the query",
         "The employee number is empty."},
        {"The period  - 12/16/2026 is not of the form MM/dd/yyyy.",
         "The period  - 12/16/2026 is not of the form MM/dd/yyyy."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerErrorText::clean(QString::fromUtf8(c.raw)), QString::fromUtf8(c.shown)) << c.raw;

    // QSqlError takes the driver's text first and the database's second. When both are there, the
    // database's message is shown and Qt's general wording is dropped.
    const QSqlError fromDriver(QStringLiteral("QODBC: Unable to execute statement"),
                               QStringLiteral("[FreeTDS][SQL Server]The transaction type '5' is neither 1 nor 3."));
    EXPECT_EQ(ServerErrorText::fromError(fromDriver), QStringLiteral("The transaction type '5' is neither 1 nor 3."));
    // With no database text the driver's text is the fallback, and it is cleaned in the same way.
    const QSqlError driverOnly(QStringLiteral("[unixODBC][Driver Manager]Data source name not found"), QString());
    EXPECT_EQ(ServerErrorText::fromError(driverOnly), QStringLiteral("Data source name not found"));
}

TEST(SqlServerArguments, AnArgumentLongerThanTheProceduresTakeIsRefusedBeforeItIsSent)
{
    // Exactly as long as is allowed, so the two checks below stand on either side of the limit.
    const QString widest(SqlServerArguments::kMaxCharacters, QLatin1Char('9'));
    // Null and empty arguments pass too: the check is about length, not about whether something
    // was given.
    EXPECT_TRUE(SqlServerArguments::check(QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"), {widest, QString(), ""}).ok());
    const DbStatus refused = SqlServerArguments::check(QStringLiteral("proc_TIMEKEEPING_SaveHandPunch"),
                                                       {QStringLiteral("10201"), widest + QLatin1Char('9')});
    ASSERT_FALSE(refused.ok());
    // Arguments are counted from 1 in the message: the overlong one is second in the list, at
    // index 1.
    EXPECT_TRUE(refused.description().contains(QLatin1String("Argument 2 of proc_TIMEKEEPING_SaveHandPunch")));
}

} // namespace
