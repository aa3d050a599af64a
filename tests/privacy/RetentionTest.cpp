// The retention schedule on a real embedded PAYROLL file: exactly the fingers due are deleted.
#include "database/admin/SqlPayrollAdministration.h"
#include "support/TempPayrollFile.h"

#include <gtest/gtest.h>

namespace {

TEST(RetentionTest, DeletesExactlyWhatIsDueAndAuditsWhy)
{
    TempPayrollFile payroll;
    // A fixed time handed to the query, so the ages in the table don't depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
    // Inserts straight into the table, because the test has to choose RegisteredAt itself. Finger
    // 2 is used for each row.
    auto finger = [&](const QString &empNum, const QVariant &registeredAt) {
        payroll.exec(QStringLiteral("INSERT INTO tbcFingerPrint (empnum, FingerIndex, FingerPrint, RegisteredAt) "
                                    "VALUES (?, 2, X'464D5200', ?)"),
                     {empNum, registeredAt});
    };
    auto punch = [&](const QString &empNum, const QDateTime &at) {
        payroll.exec(QStringLiteral("INSERT INTO tbcHandPunch (empnum, TransDate, TransType, ControlCode, Terminal) VALUES (?, ?, '1', 'X', 'T01')"),
                     {empNum, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    };
    const QString longAgo = QStringLiteral("2020-01-01 08:00:00");
    struct Employee
    {
        const char *empNum;
        bool inMasters;
        QList<QDateTime> punches;
        QVariant registeredAt;
        // Serves twice below: as the reason expected from the query, and, by being empty or not,
        // as whether the fingers must still be there.
        const char *reason;   // empty: kept
    };
    // With a limit of 100 days: 102 is due at 101 days; 103 has a punch just as old but is kept by
    // its later one of 99 days; 104 is due in spite of a punch yesterday, since it is not in the
    // masters. Neither 105 nor 106 has a punch, so the registration date decides: 31 days ago is
    // kept, 2020 is due.
    const Employee employees[] = {
        {"101", true, {now.addDays(-10)}, longAgo, ""},
        {"102", true, {now.addDays(-101)}, longAgo, "no punch for 100 days"},
        {"103", true, {now.addDays(-101), now.addDays(-99)}, longAgo, ""},
        {"104", false, {now.addDays(-1)}, longAgo, "employee removed"},
        {"105", true, {}, QStringLiteral("2026-05-01 08:00:00"), ""},   // registered lately, no punch yet
        {"106", true, {}, longAgo, "no punch for 100 days"},
    };
    for (const Employee &e : employees) {
        const QString number = QString::fromLatin1(e.empNum);
        if (e.inMasters)
            payroll.addEmployee(number, QStringLiteral("Last"), QStringLiteral("First"), {}, {});
        // Inserted twice, so that each employee has two impressions of one finger, the count
        // checked for each due entry below.
        finger(number, e.registeredAt);
        finger(number, e.registeredAt);
        for (const QDateTime &at : e.punches)
            punch(number, at);
    }
    SqlPayrollAdministration admin(*payroll.connection, DatabaseSettings::Kind::Embedded);
    // The retention stored for a new file is 1095 days; the query below is given 100 instead and
    // must use that.
    EXPECT_EQ(admin.fingerRetentionDays().value, 1095);
    const auto due = admin.fingersDueForDeletion(100, now);
    ASSERT_TRUE(due.ok()) << due.status.description().toStdString();
    QMap<QString, QString> reasons;
    for (const auto &d : due.value) {
        reasons.insert(d.empNum, d.reason);
        EXPECT_EQ(d.impressions, 2);
        // Deletes while walking the list: due is a result already fetched, so the deletions don't
        // change what is looped over.
        ASSERT_TRUE(admin.deleteDueFingers(d).ok());
    }
    for (const Employee &e : employees) {
        const QString number = QString::fromLatin1(e.empNum);
        // An employee who is not due has no entry in the map; value() then gives a null string,
        // which compares equal to the empty reason.
        EXPECT_EQ(reasons.value(number), QString::fromLatin1(e.reason)) << e.empNum;
        EXPECT_EQ(admin.registeredFingers(number).value.isEmpty(), *e.reason != '\0') << e.empNum;
    }
    AuditFilter filter;
    filter.empNum = QStringLiteral("102");
    const auto audit = admin.auditEntries(filter);
    ASSERT_TRUE(audit.ok());
    // Two rows of 102 were deleted but there is one entry: the audit is written per deletion, not
    // per impression.
    ASSERT_EQ(audit.value.size(), 1);
    EXPECT_EQ(audit.value.first().action, QStringLiteral("finger retention"));
    EXPECT_TRUE(admin.fingersDueForDeletion(100, now).value.isEmpty()) << "a second run found more";
}

} // namespace
