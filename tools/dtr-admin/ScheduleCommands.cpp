/*
 * Turns the words of the schedule, calendar and rounding commands into calls on a
 * PayrollAdministration and prints the answers as text tables or short lines. The entry points for
 * a file and for a server open the database through AdminOnDatabase and then share one path: a
 * short-lived Runner picks the command, its handler checks the words and fills a value object, and
 * the administration stores or lists it. Options are cut out of the argument list first, so the
 * remaining words can be checked by their number. Exit codes are 0 for done, 1 for a reported
 * failure and 2 for arguments not understood.
 */
#include "dtr-admin/ScheduleCommands.h"

#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-admin/AdminOnDatabase.h"
#include "dtr-admin/TextTable.h"

#include <QTextStream>

namespace ScheduleCommands {

namespace {

// Returned without a message, unlike fail(), which explains itself on err and gives 1.
constexpr int kUsageError = 2;

// Cuts "name value" out of args. An absent option is no error: it returns true and leaves *value
// alone; false means the name came last, without a value. From "D 08:00 17:00 --break 60" it takes
// 60 and leaves three words, which is what the callers' size checks count on. Only the first
// occurrence is removed, so a repeated option stays behind and fails those checks.
bool takeOption(QStringList &args, const QString &name, QString *value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// "--name N" as minutes; false when given and not a whole number of 0 or more.
bool takeMinutes(QStringList &args, const QString &name, int *minutes)
{
    QString text;
    if (!takeOption(args, name, &text))
        return false;
    // Not given, so *minutes keeps the default the caller put there.
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        return false;
    *minutes = value;
    return true;
}

// Text that does not fit gives an invalid QTime, which the callers test with isValid().
QTime timeOf(const QString &text)
{
    return QTime::fromString(text, QStringLiteral("HH:mm"));
}

// Missing or malformed text gives an invalid QDate; "calendar list" without a period relies on
// that.
QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// An invalid time becomes an empty string.
QString timeText(QTime time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// Seven shift codes, Monday first; "-" is a rest day.
bool weekOf(const QStringList &codes, WorkWeek *week)
{
    // Any other number of codes leaves *week untouched. The callers here have already checked the
    // argument count, so they always pass seven.
    if (codes.size() != 7)
        return false;
    // Index 0 is Monday. A rest day is stored as an empty code, and weekText turns it back into
    // "-".
    for (int day = 0; day < 7; ++day)
        week->shiftCodes[size_t(day)] = codes.at(day) == QLatin1String("-") ? QString() : codes.at(day);
    return true;
}

// The reverse of weekOf: five days of shift D and a free weekend read "D D D D D - -", in the
// order of the "Mon Tue ... Sun" column heading.
QString weekText(const WorkWeek &week)
{
    QStringList codes;
    for (const QString &code : week.shiftCodes)
        codes << (code.isEmpty() ? QStringLiteral("-") : code);
    return codes.join(QLatin1Char(' '));
}

// Carries out one command. It keeps references to the administration and both streams, so these
// must outlive it.
class Runner
{
public:
    Runner(PayrollAdministration &admin, QTextStream &out, QTextStream &err) : m_admin(admin), m_out(out), m_err(err) {}

    // args must not be empty, as its first word is removed unchecked. Each handler gets the rest,
    // so the sizes they test include the subcommand but not "schedule", "calendar" or "rounding".
    int run(QStringList args)
    {
        const QString command = args.takeFirst();
        if (command == QLatin1String("schedule"))
            return schedule(args);
        if (command == QLatin1String("calendar"))
            return calendar(args);
        if (command == QLatin1String("rounding"))
            return rounding(args);
        return kUsageError;
    }

private:
    // Maps a status to the exit code, so that a handler can end with the administration call
    // itself.
    int done(const DbStatus &status)
    {
        if (status.ok())
            return 0;
        m_err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }
    int fail(const QString &message) { return done(DbStatus::failure(message)); }

    // Reads words with value(), which gives an empty string past the end, so short command lines
    // fall through to the usage error. Only the at() calls need the size tests beside them.
    int schedule(QStringList args)
    {
        const QString what = args.value(0);
        // No size test here, because options make the length vary; setShift counts the words once
        // it has taken the options out.
        if (what == QLatin1String("shift") && args.value(1) == QLatin1String("set"))
            return setShift(args.mid(2));
        if (what == QLatin1String("shift") && args.value(1) == QLatin1String("remove") && args.size() == 3)
            return done(m_admin.removeShift(args.at(2)));
        if (what == QLatin1String("shifts") && args.size() == 1)
            return listShifts();
        // Nine words: "week", the department and seven shift codes, which mid(2) hands on.
        if (what == QLatin1String("week") && args.size() == 9) {
            WorkWeek week;
            weekOf(args.mid(2), &week);
            return done(m_admin.setDepartmentWeek(args.at(1), week));
        }
        if (what == QLatin1String("weeks") && args.size() == 1)
            return listWeeks();
        // Eleven words: "assign", employee, from, to and seven shift codes, which start at index
        // 4.
        if (what == QLatin1String("assign") && args.size() == 11) {
            ScheduleAssignment assignment{args.at(1), dateOf(args.at(2)), dateOf(args.at(3)), {}};
            if (!assignment.from.isValid() || !assignment.to.isValid())
                return fail(QStringLiteral("Dates are written YYYY-MM-DD."));
            weekOf(args.mid(4), &assignment.week);
            const auto added = m_admin.addAssignment(assignment);
            // The number printed is the one that unassign takes.
            if (added.ok())
                m_out << "Assignment " << added.value << " added." << Qt::endl;
            return done(added.status);
        }
        if (what == QLatin1String("assignments") && args.size() <= 2)
            return listAssignments(args.value(1));
        if (what == QLatin1String("unassign") && args.size() == 2)
            return done(m_admin.removeAssignment(args.at(1).toLongLong()));
        return kUsageError;
    }

    // Builds a whole Shift from the command line. Nothing is read from the database first, so when
    // an existing code is set again, an option left out is passed on with Shift's default and not
    // with the stored value.
    int setShift(QStringList args)
    {
        Shift shift;
        QString breakAfter, overtimeAfter, night;
        // The options go first and the word count is tested last; in the other order each option
        // given would spoil the count of three (code, start, end). --break-after and
        // --overtime-after are taken as text because their mere presence matters: takeMinutes
        // could not tell "--break-after 0" from no option.
        if (!takeMinutes(args, QStringLiteral("--late-grace"), &shift.lateGraceMinutes)
            || !takeMinutes(args, QStringLiteral("--early-grace"), &shift.earlyGraceMinutes)
            || !takeMinutes(args, QStringLiteral("--break"), &shift.breakMinutes)
            || !takeOption(args, QStringLiteral("--break-after"), &breakAfter)
            || !takeOption(args, QStringLiteral("--overtime-after"), &overtimeAfter)
            || !takeMinutes(args, QStringLiteral("--overtime-cap"), &shift.overtimeCapMinutes)
            || !takeOption(args, QStringLiteral("--night"), &night) || args.size() != 3)
            return kUsageError;
        shift.code = args.at(0);
        shift.start = timeOf(args.at(1));
        shift.end = timeOf(args.at(2));
        if (!shift.start.isValid() || !shift.end.isValid())
            return fail(QStringLiteral("A shift's start and end are written HH:MM (24 hours)."));
        // Giving the option switches the kind of break, even with 0 minutes. The length of the
        // break still comes from --break.
        if (!breakAfter.isEmpty()) {
            bool ok = false;
            shift.breakKind = Shift::BreakKind::ByWorkedTime;
            shift.breakAfterMinutes = breakAfter.toInt(&ok);
            if (!ok || shift.breakAfterMinutes < 0)
                return kUsageError;
        }
        // As with the break, the presence of the option selects overtime by worked time instead of
        // after the shift's end.
        if (!overtimeAfter.isEmpty()) {
            bool ok = false;
            shift.overtimeKind = Shift::OvertimeKind::AfterWorkedTime;
            shift.overtimeAfterMinutes = overtimeAfter.toInt(&ok);
            if (!ok || shift.overtimeAfterMinutes < 0)
                return kUsageError;
        }
        if (!night.isEmpty()) {
            // "22:00-06:00" gives two ends. Without a dash the second is empty and so no valid
            // time; a second dash gives three parts, which the size test refuses.
            const QStringList ends = night.split(QLatin1Char('-'));
            shift.nightStart = timeOf(ends.value(0));
            shift.nightEnd = timeOf(ends.value(1));
            if (ends.size() != 2 || !shift.nightStart.isValid() || !shift.nightEnd.isValid())
                return fail(QStringLiteral("The night window is written HH:MM-HH:MM, e.g. 22:00-06:00."));
        }
        return done(m_admin.saveShift(shift));
    }

    // Each row lists its cells in the order of the headings below, so a new column has to be added
    // in both places.
    int listShifts()
    {
        const auto shifts = m_admin.listShifts();
        if (!shifts.ok())
            return done(shifts.status);
        QList<QStringList> rows;
        for (const Shift &s : shifts.value) {
            // Grace reads late/early, such as 5/10. A break by worked time of 60 minutes after 300
            // reads "60 after 300", a fixed one just "60". A cap of 0 stands for no cap and is
            // shown as "none".
            rows << QStringList{s.code,
                                timeText(s.start) + QLatin1Char('-') + timeText(s.end),
                                QStringLiteral("%1/%2").arg(s.lateGraceMinutes).arg(s.earlyGraceMinutes),
                                s.breakKind == Shift::BreakKind::Fixed
                                    ? QString::number(s.breakMinutes)
                                    : QStringLiteral("%1 after %2").arg(s.breakMinutes).arg(s.breakAfterMinutes),
                                s.overtimeKind == Shift::OvertimeKind::AfterShiftEnd
                                    ? QStringLiteral("after the end")
                                    : QStringLiteral("after %1").arg(s.overtimeAfterMinutes),
                                s.overtimeCapMinutes > 0 ? QString::number(s.overtimeCapMinutes) : QStringLiteral("none"),
                                timeText(s.nightStart) + QLatin1Char('-') + timeText(s.nightEnd)};
        }
        TextTable::print(m_out, {QStringLiteral("Shift"), QStringLiteral("Hours"), QStringLiteral("Grace"),
                                 QStringLiteral("Break"), QStringLiteral("Overtime"), QStringLiteral("Cap"),
                                 QStringLiteral("Night")},
                         rows);
        return 0;
    }

    int listWeeks()
    {
        const auto weeks = m_admin.listDepartmentWeeks();
        if (!weeks.ok())
            return done(weeks.status);
        QStringList departments = weeks.value.keys();
        // Sorted here so that the order of the table does not depend on the container the weeks
        // come in.
        departments.sort();
        QList<QStringList> rows;
        for (const QString &department : departments)
            rows << QStringList{department, weekText(weeks.value.value(department))};
        TextTable::print(m_out, {QStringLiteral("Department"), QStringLiteral("Mon Tue Wed Thu Fri Sat Sun")}, rows);
        return 0;
    }

    // empNum is empty when the command named no employee; it is passed on as it is.
    int listAssignments(const QString &empNum)
    {
        const auto assignments = m_admin.listAssignments(empNum);
        if (!assignments.ok())
            return done(assignments.status);
        QList<QStringList> rows;
        for (const ScheduleAssignmentRecord &r : assignments.value)
            rows << QStringList{QString::number(r.id), r.assignment.empNum,
                                r.assignment.from.toString(Qt::ISODate), r.assignment.to.toString(Qt::ISODate),
                                weekText(r.assignment.week)};
        TextTable::print(m_out, {QStringLiteral("Number"), QStringLiteral("Employee"), QStringLiteral("From"),
                                 QStringLiteral("To"), QStringLiteral("Mon Tue Wed Thu Fri Sat Sun")},
                         rows);
        return 0;
    }

    // Like schedule, it tests sizes that include the subcommand, and any combination that matches
    // no branch ends in the usage error.
    int calendar(QStringList args)
    {
        const QString what = args.value(0);
        if (what == QLatin1String("kind") && args.value(1) == QLatin1String("add") && args.size() == 3)
            return done(m_admin.addHolidayKind(args.at(2)));
        if (what == QLatin1String("kinds") && args.size() == 1) {
            const auto kinds = m_admin.listHolidayKinds();
            // The kinds are printed only on success; done() below then covers both outcomes.
            if (kinds.ok()) {
                for (const QString &kind : kinds.value)
                    m_out << kind << Qt::endl;
            }
            return done(kinds.status);
        }
        if (what == QLatin1String("add")) {
            Holiday holiday;
            // With the options removed, "add", the date and the kind must be left. Without --site
            // the site code is left as Holiday sets it; an empty one is listed as "everyone".
            if (!takeOption(args, QStringLiteral("--name"), &holiday.name)
                || !takeOption(args, QStringLiteral("--site"), &holiday.siteCode) || args.size() != 3)
                return kUsageError;
            holiday.date = dateOf(args.at(1));
            holiday.kind = args.at(2);
            if (!holiday.date.isValid())
                return fail(QStringLiteral("Dates are written YYYY-MM-DD."));
            const auto added = m_admin.addHoliday(holiday);
            if (added.ok())
                m_out << "Holiday " << added.value << " added." << Qt::endl;
            return done(added.status);
        }
        // A period needs both ends: "list" alone or with two dates passes, while a single date
        // ends in the usage error.
        if (what == QLatin1String("list") && (args.size() == 1 || args.size() == 3)) {
            const QDate from = dateOf(args.value(1));
            const QDate to = dateOf(args.value(2));
            // Invalid dates are an error only when dates were typed. Without them both stay
            // invalid and are handed to listHolidays that way, meaning no period was given.
            if (args.size() == 3 && (!from.isValid() || !to.isValid()))
                return fail(QStringLiteral("Dates are written YYYY-MM-DD."));
            const auto holidays = m_admin.listHolidays(from, to);
            if (!holidays.ok())
                return done(holidays.status);
            QList<QStringList> rows;
            for (const HolidayRecord &r : holidays.value)
                rows << QStringList{QString::number(r.id), r.holiday.date.toString(Qt::ISODate), r.holiday.kind,
                                    r.holiday.siteCode.isEmpty() ? QStringLiteral("everyone") : r.holiday.siteCode,
                                    r.holiday.name};
            TextTable::print(m_out, {QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Kind"),
                                     QStringLiteral("Site"), QStringLiteral("Name")},
                             rows);
            return 0;
        }
        if (what == QLatin1String("remove") && args.size() == 2)
            return done(m_admin.removeHoliday(args.at(1).toLongLong()));
        return kUsageError;
    }

    // "show" prints the policy and "set" replaces it; "show" with further words falls through to
    // the test for "set" and is refused.
    int rounding(const QStringList &args)
    {
        if (args.value(0) == QLatin1String("show") && args.size() == 1) {
            const auto policy = m_admin.roundingPolicy();
            if (!policy.ok())
                return done(policy.status);
            const RoundingPolicy &p = policy.value;
            m_out << RoundingPolicy::modeText(p.mode);
            // Minutes and direction mean nothing without rounding, so mode none is printed alone.
            if (p.mode != RoundingPolicy::Mode::None)
                m_out << ' ' << p.minutes << ' ' << RoundingPolicy::directionText(p.direction);
            m_out << Qt::endl;
            return 0;
        }
        if (args.value(0) != QLatin1String("set"))
            return kUsageError;
        RoundingPolicy policy;
        if (!RoundingPolicy::parseMode(args.value(1), &policy.mode))
            return kUsageError;
        // "set none" takes no further words, whereas the other modes need exactly "set", mode,
        // minutes and direction.
        if (policy.mode == RoundingPolicy::Mode::None)
            return args.size() == 2 ? done(m_admin.setRoundingPolicy(policy)) : kUsageError;
        bool ok = false;
        // Read before the size is known; a missing word is an empty string, which fails to convert
        // and is refused below.
        policy.minutes = args.value(2).toInt(&ok);
        if (args.size() != 4 || !ok || !RoundingPolicy::parseDirection(args.value(3), &policy.direction))
            return kUsageError;
        return done(m_admin.setRoundingPolicy(policy));
    }

    PayrollAdministration &m_admin;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace

// The same three words that Runner::run dispatches on; a new command has to be added to both. An
// empty list gives false.
bool handles(const QStringList &args)
{
    const QString command = args.value(0);
    return command == QLatin1String("schedule") || command == QLatin1String("calendar")
        || command == QLatin1String("rounding");
}

// Call it only with args that handles() accepted, since the Runner takes the first word unchecked.
int run(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err)
{
    return Runner(admin, out, err).run(std::move(args));
}

// The callback moves args into run, so it can serve only one call; a second would find the list
// emptied.
int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    return AdminOnDatabase::onFile(path, hostName, err,
                                   [&](PayrollAdministration &admin) { return run(admin, std::move(args), out, err); });
}

// The same single-use callback as for a file; only the way the database is opened differs.
int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err)
{
    return AdminOnDatabase::onServer(settings, hostName, err,
                                     [&](PayrollAdministration &admin) { return run(admin, std::move(args), out, err); });
}

// Kept by hand beside the parsing above, so a change to an option or a word count has to be made
// here as well. The text is a string literal, and the pointer stays valid for the whole run.
const char *usage()
{
    return "  schedule shift set CODE HH:MM HH:MM [--late-grace N] [--early-grace N] [--break N]\n"
           "           [--break-after N] [--overtime-after N] [--overtime-cap N] [--night HH:MM-HH:MM]\n"
           "                                  add or change a shift (an end before the start: next day;\n"
           "                                  --break-after: the break only after N minutes at work;\n"
           "                                  --overtime-after: after N worked minutes, not the shift's end)\n"
           "  schedule shift remove CODE | schedule shifts\n"
           "  schedule week DEPT MON TUE WED THU FRI SAT SUN   a department's shift codes, - a rest day\n"
           "  schedule weeks\n"
           "  schedule assign EMPNUM FROM TO MON ... SUN       an employee's own week for FROM-TO\n"
           "  schedule assignments [EMPNUM] | schedule unassign NUMBER\n"
           "  calendar kind add NAME | calendar kinds\n"
           "  calendar add YYYY-MM-DD KIND [--name TEXT] [--site CODE]   a holiday (without --site: everyone)\n"
           "  calendar list [FROM TO] | calendar remove NUMBER\n"
           "  rounding show | rounding set none | rounding set punches|total MINUTES up|down|nearest\n";
}

} // namespace ScheduleCommands
