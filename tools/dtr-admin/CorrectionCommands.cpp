/*
 * Turns the words of a correction, period or audit command into calls on PayrollAdministration and
 * prints the outcome. The run functions for a file or a server open the database through
 * AdminOnDatabase and end in the same Runner, which picks a method by the first word and a branch
 * by the second. Options are removed from the word list before the remaining words are counted,
 * and that count decides whether the usage is right. Bad usage returns 2 silently, leaving the
 * caller to explain it; a refused value or failed call prints its reason and returns 1.
 */
#include "dtr-admin/CorrectionCommands.h"

#include "database/admin/MissingRight.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-admin/AdminOnDatabase.h"
#include "dtr-admin/TextTable.h"

#include <QTextStream>

namespace CorrectionCommands {

namespace {

constexpr int kUsageError = 2;

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList &args, const QString &name, QString *value)
{
    const qsizetype at = args.indexOf(name);
    // An absent option is no error, and *value stays as it was, so a filter field keeps its
    // default.
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    // Name and value go together, leaving only positional words: "57 --reason late" becomes "57".
    // A second --reason would stay behind and make the word count wrong, which ends as bad usage.
    args.remove(at, 2);
    return true;
}

// An invalid time becomes an empty cell in the tables.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// Carries out one command. It keeps references only, so the administration and both streams must
// outlive it.
class Runner
{
public:
    Runner(PayrollAdministration &admin, QTextStream &out, QTextStream &err) : m_admin(admin), m_out(out), m_err(err) {}

    // Needs at least the command word in args, since takeFirst() may not be called on an empty
    // list.
    int run(QStringList args)
    {
        const QString command = args.takeFirst();
        if (command == QLatin1String("correction"))
            return correction(args);
        if (command == QLatin1String("period"))
            return period(args);
        if (command == QLatin1String("audit"))
            return audit(args);
        return kUsageError;
    }

private:
    // The one place where a status becomes an exit code. Success prints nothing; a failure passes
    // through MissingRight::plainly before it is shown.
    int done(const DbStatus &status)
    {
        if (status.ok())
            return 0;
        m_err << "dtr-admin: " << MissingRight::plainly(status).description() << Qt::endl;
        return 1;
    }
    // Reports a refusal found here, before any database call, in the same form as a database
    // failure.
    int fail(const QString &message) { return done(DbStatus::failure(message)); }

    // For calls that return the number of a new record: prints for example "correction 12", the
    // number that withdraw and approve take later.
    int made(const DbResult<qint64> &result, const char *what)
    {
        if (!result.ok())
            return done(result.status);
        m_out << what << ' ' << result.value << Qt::endl;
        return 0;
    }

    // "YYYY-MM-DD" "HH:MM" "in|out" into a punch time and its way; false with the reason in *why.
    static bool punchFrom(const QString &day, const QString &time, const QString &way, QDateTime *at, bool *timeIn,
                          QString *why)
    {
        // Days or times that do not exist, such as 2024-02-30 or 24:00, come out invalid and are
        // refused. The result is marked UTC without conversion: the typed clock time is kept as it
        // stands, so 02:30 stays 02:30 even on a night when local clocks change.
        const QDate d = QDate::fromString(day, Qt::ISODate);
        const QTime t = QTime::fromString(time, QStringLiteral("HH:mm"));
        if (!d.isValid() || !t.isValid()) {
            *why = QStringLiteral("The punch's date and time are YYYY-MM-DD HH:MM, not \"%1 %2\".").arg(day, time);
            return false;
        }
        if (way != QLatin1String("in") && way != QLatin1String("out")) {
            *why = QStringLiteral("A punch is \"in\" or \"out\", not \"%1\".").arg(way);
            return false;
        }
        *at = QDateTime(d, t, Qt::UTC);
        *timeIn = way == QLatin1String("in");
        return true;
    }

    // Accepts whole numbers from 1 up. Text such as "12a", 0, negative numbers and values too
    // large for qint64 are refused, so an id of 0 can go on meaning "none".
    static bool idFrom(const QString &text, qint64 *id)
    {
        bool ok = false;
        *id = text.toLongLong(&ok);
        return ok && *id > 0;
    }

    // Each branch tests the verb together with its number of words, so a known verb with too few
    // or too many words falls through to the usage error at the end.
    int correction(QStringList args)
    {
        if (args.isEmpty())
            return kUsageError;
        const QString verb = args.takeFirst();
        QString reason;
        // Taken out before any counting, so --reason may stand anywhere after the verb. Without it
        // the reason stays empty and is passed on as such.
        if (!takeOption(args, QStringLiteral("--reason"), &reason))
            return kUsageError;
        // Four words remain for "add 1001 2024-05-06 08:00 in": the employee number, then the
        // three that punchFrom reads.
        if (verb == QLatin1String("add") && args.size() == 4) {
            QDateTime at;
            bool timeIn = false;
            QString why;
            if (!punchFrom(args.at(1), args.at(2), args.at(3), &at, &timeIn, &why))
                return fail(why);
            return made(m_admin.addPunch(args.at(0), at, timeIn, reason), "correction");
        }
        qint64 id = 0;
        // Only list and approval mean something without further words.
        if (args.isEmpty() && verb != QLatin1String("list") && verb != QLatin1String("approval"))
            return kUsageError;
        if (verb == QLatin1String("void") && args.size() == 1) {
            if (!idFrom(args.at(0), &id))
                return fail(QStringLiteral("\"%1\" is not a punch number.").arg(args.at(0)));
            return made(m_admin.voidPunch(id, reason), "correction");
        }
        // Same layout as add, but the first word is the number of the punch to be replaced.
        if (verb == QLatin1String("replace") && args.size() == 4) {
            if (!idFrom(args.at(0), &id))
                return fail(QStringLiteral("\"%1\" is not a punch number.").arg(args.at(0)));
            QDateTime at;
            bool timeIn = false;
            QString why;
            if (!punchFrom(args.at(1), args.at(2), args.at(3), &at, &timeIn, &why))
                return fail(why);
            return made(m_admin.replacePunch(id, at, timeIn, reason), "correction");
        }
        // Both verbs take one correction number, so they share its check. Approve has no use for a
        // reason and refuses one instead of dropping it unnoticed.
        if ((verb == QLatin1String("withdraw") || verb == QLatin1String("approve")) && args.size() == 1) {
            if (!idFrom(args.at(0), &id))
                return fail(QStringLiteral("\"%1\" is not a correction number.").arg(args.at(0)));
            if (verb == QLatin1String("approve"))
                return reason.isEmpty() ? done(m_admin.approveCorrection(id)) : kUsageError;
            return made(m_admin.withdrawCorrection(id, reason), "correction");
        }
        // Without a word this reads the setting and prints on or off; with one of those words it
        // changes the setting and prints nothing on success.
        if (verb == QLatin1String("approval") && reason.isEmpty()) {
            if (args.isEmpty()) {
                const auto required = m_admin.correctionApprovalRequired();
                if (!required.ok())
                    return done(required.status);
                m_out << (required.value ? "on" : "off") << Qt::endl;
                return 0;
            }
            if (args.size() == 1 && (args.at(0) == QLatin1String("on") || args.at(0) == QLatin1String("off")))
                return done(m_admin.setCorrectionApprovalRequired(args.at(0) == QLatin1String("on")));
            return kUsageError;
        }
        if (verb == QLatin1String("list") && reason.isEmpty())
            return list(args);
        return kUsageError;
    }

    // Every option is optional, and together they narrow the list.
    int list(QStringList args)
    {
        CorrectionFilter filter;
        QString from, to;
        // A flag without a value, so it is removed by itself. It goes first because any word left
        // after the options counts as bad usage.
        filter.pendingOnly = args.removeAll(QStringLiteral("--pending")) > 0;
        if (!takeOption(args, QStringLiteral("--from"), &from) || !takeOption(args, QStringLiteral("--to"), &to)
            || !takeOption(args, QStringLiteral("--employee"), &filter.empNum) || !args.isEmpty())
            return kUsageError;
        filter.from = QDate::fromString(from, Qt::ISODate);
        filter.to = QDate::fromString(to, Qt::ISODate);
        // An omitted day also parses to an invalid date and stays so in the filter. Only text that
        // was given and could not be read is an error.
        if ((!from.isEmpty() && !filter.from.isValid()) || (!to.isEmpty() && !filter.to.isValid()))
            return fail(QStringLiteral("Days are written YYYY-MM-DD."));
        const auto corrections = m_admin.listCorrections(filter);
        if (!corrections.ok())
            return done(corrections.status);
        QList<QStringList> rows;
        for (const CorrectionRecord &c : corrections.value) {
            // Built from the parts the record has. A replacement has both and reads "voids 57
            // (2024-05-06 08:00); adds 2024-05-06 07:30 IN".
            QString what;
            if (c.punchId > 0)
                what = QStringLiteral("voids %1 (%2)").arg(c.punchId).arg(timeText(c.punchDate));
            if (c.transDate.isValid())
                what += (what.isEmpty() ? QString() : QStringLiteral("; "))
                        + QStringLiteral("adds %1 %2").arg(timeText(c.transDate), c.timeIn ? "IN" : "OUT");
            // Assigned, not appended: for a withdrawal the number of the withdrawn correction
            // replaces whatever was collected above.
            if (c.withdrawsId > 0)
                what = QStringLiteral("withdraws %1").arg(c.withdrawsId);
            // The first match wins, so a correction withdrawn while still waiting shows as
            // withdrawn. "in effect" is left for those neither withdrawn nor waiting that carry no
            // approver.
            const QString state = c.withdrawn()  ? QStringLiteral("withdrawn by %1").arg(c.withdrawnById)
                                  : c.pending()  ? QStringLiteral("awaiting approval")
                                  : c.approvedBy.isEmpty() ? QStringLiteral("in effect")
                                                           : QStringLiteral("approved by %1").arg(c.approvedBy);
            rows << QStringList{QString::number(c.id), correctionKindName(c.kind), c.empNum, what, c.reason,
                                c.createdBy, timeText(c.createdAt), c.createdOn, state};
        }
        TextTable::print(m_out,
                         {QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("empnum"), QStringLiteral("what"),
                          QStringLiteral("reason"), QStringLiteral("by"), QStringLiteral("at"), QStringLiteral("on"),
                          QStringLiteral("state")},
                         rows);
        return 0;
    }

    // Works like correction: verb first, then the reason is removed, then the remaining words are
    // counted.
    int period(QStringList args)
    {
        if (args.isEmpty())
            return kUsageError;
        const QString verb = args.takeFirst();
        QString reason;
        if (!takeOption(args, QStringLiteral("--reason"), &reason))
            return kUsageError;
        // A lock without a reason is passed on with an empty one. On success the new period's
        // number is printed, which unlock needs later.
        if (verb == QLatin1String("lock") && args.size() == 2) {
            const QDate from = QDate::fromString(args.at(0), Qt::ISODate);
            const QDate to = QDate::fromString(args.at(1), Qt::ISODate);
            if (!from.isValid() || !to.isValid())
                return fail(QStringLiteral("Days are written YYYY-MM-DD."));
            return made(m_admin.lockPeriod(from, to, reason), "period");
        }
        if (verb == QLatin1String("unlock") && args.size() == 1) {
            qint64 id = 0;
            if (!idFrom(args.at(0), &id))
                return fail(QStringLiteral("\"%1\" is not a period number.").arg(args.at(0)));
            return done(m_admin.unlockPeriod(id, reason));
        }
        if (verb == QLatin1String("list") && args.isEmpty() && reason.isEmpty()) {
            const auto periods = m_admin.listLockedPeriods();
            if (!periods.ok())
                return done(periods.status);
            // Unlocked periods that the call returns are shown as well, with their whole story in
            // the state column, such as "unlocked by LOGIN at 2024-06-01 09:00: late punch".
            QList<QStringList> rows;
            for (const LockedPeriodRecord &p : periods.value)
                rows << QStringList{QString::number(p.id), p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate),
                                    p.reason, p.lockedBy, timeText(p.lockedAt),
                                    p.locked() ? QStringLiteral("locked")
                                               : QStringLiteral("unlocked by %1 at %2: %3")
                                                     .arg(p.unlockedBy, timeText(p.unlockedAt), p.unlockReason)};
            TextTable::print(m_out,
                             {QStringLiteral("id"), QStringLiteral("from"), QStringLiteral("to"),
                              QStringLiteral("reason"), QStringLiteral("by"), QStringLiteral("at"),
                              QStringLiteral("state")},
                             rows);
            return 0;
        }
        return kUsageError;
    }

    // Read-only: the options fill an AuditFilter, and the entries are printed in the order they
    // come back.
    int audit(QStringList args)
    {
        AuditFilter filter;
        QString from, to, limit;
        if (!takeOption(args, QStringLiteral("--from"), &from) || !takeOption(args, QStringLiteral("--to"), &to)
            || !takeOption(args, QStringLiteral("--employee"), &filter.empNum)
            || !takeOption(args, QStringLiteral("--who"), &filter.who)
            || !takeOption(args, QStringLiteral("--limit"), &limit) || !args.isEmpty())
            return kUsageError;
        filter.from = QDate::fromString(from, Qt::ISODate);
        filter.to = QDate::fromString(to, Qt::ISODate);
        if ((!from.isEmpty() && !filter.from.isValid()) || (!to.isEmpty() && !filter.to.isValid()))
            return fail(QStringLiteral("Days are written YYYY-MM-DD."));
        // Without --limit the filter keeps its own default. When given, "0", "-5" and "ten" are
        // all refused.
        if (!limit.isEmpty()) {
            bool ok = false;
            filter.limit = limit.toInt(&ok);
            if (!ok || filter.limit <= 0)
                return fail(QStringLiteral("--limit takes a number of entries."));
        }
        const auto entries = m_admin.auditEntries(filter);
        if (!entries.ok())
            return done(entries.status);
        // Times here show seconds, unlike the other tables, which helps to tell apart entries made
        // within one minute.
        QList<QStringList> rows;
        for (const AuditEntry &e : entries.value)
            rows << QStringList{QString::number(e.id), e.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.who,
                                e.computer, e.action, e.recordKey, e.empNum, e.before, e.after};
        TextTable::print(m_out,
                         {QStringLiteral("id"), QStringLiteral("at"), QStringLiteral("who"), QStringLiteral("computer"),
                          QStringLiteral("action"), QStringLiteral("record"), QStringLiteral("empnum"),
                          QStringLiteral("before"), QStringLiteral("after")},
                         rows);
        return 0;
    }

    PayrollAdministration &m_admin;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace

// value(0) gives an empty string for an empty list, so no arguments at all simply match nothing.
bool handles(const QStringList &args)
{
    const QString command = args.value(0);
    return command == QLatin1String("correction") || command == QLatin1String("period")
        || command == QLatin1String("audit");
}

// Expects args for which handles() is true. An empty list is not allowed.
int run(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err)
{
    return Runner(admin, out, err).run(std::move(args));
}

// The lambda may capture by reference and move args away because onFile calls it at most once,
// before returning.
int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    return AdminOnDatabase::onFile(path, hostName, err,
                                   [&](PayrollAdministration &admin) { return run(admin, std::move(args), out, err); });
}

// Same as runOnFile, with the server's connection behind the administration.
int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err)
{
    return AdminOnDatabase::onServer(settings, hostName, err,
                                     [&](PayrollAdministration &admin) { return run(admin, std::move(args), out, err); });
}

// The adjacent literals form one string with static lifetime, so the caller neither copies nor
// frees it.
const char *usage()
{
    return "  correction add EMPNUM YYYY-MM-DD HH:MM in|out --reason TEXT     add a missing punch\n"
           "  correction void PUNCH --reason TEXT                             void a punch (its number)\n"
           "  correction replace PUNCH YYYY-MM-DD HH:MM in|out --reason TEXT  void it and add its right time\n"
           "  correction withdraw CORRECTION --reason TEXT                    withdraw a correction\n"
           "  correction approve CORRECTION        approve another login's correction\n"
           "  correction list [--from D --to D] [--employee N] [--pending]\n"
           "  correction approval [on|off]         whether corrections wait for approval\n"
           "  period lock FROM TO [--reason TEXT] | period unlock ID --reason TEXT | period list\n"
           "  audit [--from D] [--to D] [--employee N] [--who LOGIN] [--limit N]\n";
}

} // namespace CorrectionCommands
