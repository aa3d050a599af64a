// A server's refusal for want of a right, as the tools and the kiosk's log say it: what was
// refused, read from PostgreSQL's and SQL Server's own texts, with the server's text kept.
#include "database/admin/MissingRight.h"

#include <gtest/gtest.h>

namespace {

TEST(MissingRight, SaysPlainlyWhatTheLoginMayNotDo)
{
    const struct
    {
        const char *server;
        const char *plain; // null: kept as it is
    } cases[] = {
        {"permission denied for table tbchandpunch", "This login may not use the table tbchandpunch on this server"},
        {"permission denied for function proc_timekeeping_savehandpunch",
         "This login may not run the function proc_timekeeping_savehandpunch on this server"},
        {"The INSERT permission was denied on the object 'tbcHandPunch', database 'PAYROLL', schema 'dbo'.",
         "This login may not add to tbcHandPunch on this server"},
        {"The SELECT permission was denied on the column 'BeforeValues' of the object 'tbcAuditEntry', database "
         "'PAYROLL', schema 'dbo'.",
         "This login may not read BeforeValues of tbcAuditEntry on this server"},
        {"The EXECUTE permission was denied on the object 'proc_TIMEKEEPING_SaveHandPunch', database 'PAYROLL'.",
         "This login may not run proc_TIMEKEEPING_SaveHandPunch on this server"},
        {"duplicate key value violates unique constraint", nullptr},
        {"This login may not make corrections; that needs the clerk role. (permission denied for table x)", nullptr},
    };
    for (const auto &c : cases) {
        const DbStatus refused = DbStatus::failure(QString::fromLatin1(c.server));
        const QString said = MissingRight::plainly(refused).description();
        if (!c.plain) {
            EXPECT_EQ(said, refused.description());
            continue;
        }
        EXPECT_TRUE(said.startsWith(QLatin1String(c.plain))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("(%1)").arg(refused.description()))) << said.toStdString();
    }
    EXPECT_TRUE(MissingRight::plainly(DbStatus::success()).ok());
}

} // namespace
