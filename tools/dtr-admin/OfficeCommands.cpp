/*
 * Carries out the office's commands on employees, departments, terminals, punches and time sheets
 * through one PayrollAdministration, which the two entry functions obtain for a file or a server.
 * A Runner takes the command word off the arguments and calls the matching method, which removes
 * the options it knows and treats whatever is left over as a usage error. Results are printed as
 * padded tables or written through OfficeExport, with file exports passing through AuditedExport.
 * Database statuses become exit codes in done(), so the methods report failures in one way.
 */
#include "dtr-admin/OfficeCommands.h"

#include "database/admin/MissingRight.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "dtr-admin/AdminOnDatabase.h"
#include "office/CsvCell.h"
#include "office/AuditedExport.h"
#include "office/EmployeePhoto.h"
#include "office/OfficeExport.h"

#include <QFile>
#include <QTextStream>

namespace OfficeCommands {

namespace {

constexpr int kUsageError = 2;

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList &args, const QString &name, QString *value, bool *given = nullptr)
{
    // Finds the first occurrence only. A repeated option stays in args, where the callers' check
    // for leftovers refuses it.
    const qsizetype at = args.indexOf(name);
    if (given)
        *given = at >= 0;
    // An absent option is no error and leaves *value untouched, so a caller can put its default
    // there beforehand, as punches() does with "csv".
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    // Removing name and value together leaves the positional arguments in order, whether the
    // options stood before or after them.
    args.remove(at, 2);
    return true;
}

// Takes out every occurrence, so a flag given twice counts the same as once and leaves nothing
// behind.
bool takeFlag(QStringList &args, const QString &name)
{
    return args.removeAll(name) > 0;
}

// Prints rows as columns padded to their widest cell.
void printTable(QTextStream &out, const QStringList &header, const QList<QStringList> &rows)
{
    // Widths start from the header, so a column is never narrower than its title, even without
    // rows. Rows should have no more cells than the header, because line() looks up a width by the
    // cell's position.
    QList<qsizetype> widths(header.size());
    for (qsizetype c = 0; c < header.size(); ++c)
        widths[c] = header.at(c).size();
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = qMax(widths[c], row.at(c).size());
    auto line = [&](const QStringList &cells) {
        QString text;
        // Two spaces part the columns: in a column whose widest cell has 6 characters each cell is
        // padded to 8. The last cell is not padded, so lines carry no trailing blanks.
        for (qsizetype c = 0; c < cells.size(); ++c)
            text += c + 1 < cells.size() ? cells.at(c).leftJustified(widths[c] + 2) : cells.at(c);
        out << text << '\n';
    };
    line(header);
    for (const QStringList &row : rows)
        line(row);
}

// Runs one command and returns its exit code. It keeps references to the administration object and
// both streams, so it must not outlive them; the entry functions create it inside the callback,
// where they are alive.
class Runner
{
public:
    Runner(PayrollAdministration &admin, QTextStream &out, QTextStream &err) : m_admin(admin), m_out(out), m_err(err) {}

    int run(QStringList args)
    {
        // Expects at least the command word in args, as handles() ensures.
        const QString command = args.takeFirst();
        if (command == QLatin1String("employee"))
            return employee(args);
        if (command == QLatin1String("department"))
            return department(args);
        if (command == QLatin1String("terminal"))
            return terminal(args);
        if (command == QLatin1String("punches"))
            return punches(args);
        if (command == QLatin1String("timesheet"))
            return timesheet(args);
        return kUsageError;
    }

private:
    // Turns a status into exit code 0 or 1 and prints the reason for a failure. The status goes
    // through MissingRight::plainly() first, so errors should leave by this method to be worded
    // alike.
    int done(const DbStatus &status)
    {
        if (status.ok())
            return 0;
        m_err << "dtr-admin: " << MissingRight::plainly(status).description() << Qt::endl;
        return 1;
    }

    int employee(QStringList args)
    {
        if (args.isEmpty())
            return kUsageError;
        const QString verb = args.takeFirst();
        if (verb == QLatin1String("list")) {
            QString search;
            // The search text may come as --search or as a bare argument. When both are given the
            // bare one wins, and more than one bare argument is refused.
            if (!takeOption(args, QStringLiteral("--search"), &search) || args.size() > 1)
                return kUsageError;
            if (!args.isEmpty())
                search = args.first();
            const auto list = m_admin.listEmployees(search, 1000000);
            if (!list.ok())
                return done(list.status);
            QList<QStringList> rows;
            for (const EmployeeRecord &e : list.value)
                rows << QStringList{e.empNum,         e.machineNum, e.lastName, e.firstName, e.middleName,
                                    e.departmentCode, e.hasPhoto ? QStringLiteral("yes") : QStringLiteral("no")};
            printTable(m_out, {QStringLiteral("empnum"), QStringLiteral("MachineNum"), QStringLiteral("Lastname"),
                               QStringLiteral("Firstname"), QStringLiteral("MiddleName"),
                               QStringLiteral("DepartmentCode"), QStringLiteral("Photo")},
                       rows);
            return 0;
        }
        if (verb == QLatin1String("remove"))
            return args.size() == 1 ? done(m_admin.removeEmployee(args.first())) : kUsageError;
        if (verb != QLatin1String("add") && verb != QLatin1String("edit"))
            return kUsageError;

        EmployeeRecord e;
        // These flags tell an option given with an empty value from one not given at all: on an
        // edit, an empty --middlename clears the stored name, while leaving the option out keeps
        // it.
        bool lastGiven = false, firstGiven = false, middleGiven = false, departmentGiven = false, machineGiven = false,
             photoGiven = false;
        QString last, first, middle, department, machine, photoFile;
        if (!takeOption(args, QStringLiteral("--lastname"), &last, &lastGiven)
            || !takeOption(args, QStringLiteral("--firstname"), &first, &firstGiven)
            || !takeOption(args, QStringLiteral("--middlename"), &middle, &middleGiven)
            || !takeOption(args, QStringLiteral("--department"), &department, &departmentGiven)
            || !takeOption(args, QStringLiteral("--machine"), &machine, &machineGiven)
            || !takeOption(args, QStringLiteral("--photo"), &photoFile, &photoGiven))
            return kUsageError;
        const bool noPhoto = takeFlag(args, QStringLiteral("--no-photo"));
        // One argument must remain, the employee number. A mistyped option was not taken out
        // above, so it makes the count wrong and ends here. Giving a photo and asking for none
        // contradict each other.
        if (args.size() != 1 || (noPhoto && photoGiven))
            return kUsageError;
        if (verb == QLatin1String("edit")) {
            // editEmployee() is handed a whole record, so an edit starts from the stored one;
            // starting from an empty record would hand over blanks for whatever the options do not
            // name.
            const auto stored = m_admin.employee(args.first());
            if (!stored.ok())
                return done(stored.status);
            e = stored.value;
        } else {
            e.empNum = args.first();
        }
        // Only what is given changes; the rest stays as stored.
        if (lastGiven)
            e.lastName = last;
        if (firstGiven)
            e.firstName = first;
        if (middleGiven)
            e.middleName = middle;
        if (departmentGiven)
            e.departmentCode = department;
        if (machineGiven)
            e.machineNum = machine;
        if (noPhoto)
            e.photo.clear();
        if (photoGiven) {
            // The image is loaded before the record is written, so an unusable file ends the
            // command with the employee unchanged.
            const auto photo = EmployeePhoto::fromFile(photoFile);
            if (!photo.ok())
                return done(photo.status);
            e.photo = photo.value;
        }
        return done(verb == QLatin1String("add") ? m_admin.addEmployee(e) : m_admin.editEmployee(e));
    }

    int department(QStringList args)
    {
        // Compares the whole list, so "department list" with anything after it falls through to
        // the usage error.
        if (args == QStringList{QStringLiteral("list")}) {
            const auto list = m_admin.listDepartments();
            if (!list.ok())
                return done(list.status);
            QList<QStringList> rows;
            for (const DepartmentRecord &d : list.value)
                rows << QStringList{d.code, d.description, QString::number(d.employees)};
            printTable(m_out, {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Employees")}, rows);
            return 0;
        }
        // The counts are exact: a description of several words has to arrive as one quoted
        // argument, or it is refused.
        if (args.size() == 3 && args.first() == QLatin1String("add"))
            return done(m_admin.addDepartment(args.at(1), args.at(2)));
        if (args.size() == 3 && args.first() == QLatin1String("rename"))
            return done(m_admin.renameDepartment(args.at(1), args.at(2)));
        if (args.size() == 2 && args.first() == QLatin1String("remove"))
            return done(m_admin.removeDepartment(args.at(1)));
        return kUsageError;
    }

    int terminal(QStringList args)
    {
        // The same scheme as department(): exact argument counts, with a result from the
        // administration object passed to done().
        if (args == QStringList{QStringLiteral("list")}) {
            const auto list = m_admin.listTerminals();
            if (!list.ok())
                return done(list.status);
            QList<QStringList> rows;
            for (const TerminalRecord &t : list.value)
                rows << QStringList{QString::number(t.id), t.computerName, t.saveAs};
            printTable(m_out, {QStringLiteral("id"), QStringLiteral("ComputerName"), QStringLiteral("SaveAs")}, rows);
            return 0;
        }
        if (args.size() == 3 && args.first() == QLatin1String("add"))
            return done(m_admin.addTerminal(args.at(1), args.at(2)));
        if (args.size() == 2 && args.first() == QLatin1String("remove"))
            return done(m_admin.removeTerminal(args.at(1)));
        return kUsageError;
    }

    // --from/--to (default: every punch), --employee, --department; false on bad usage.
    bool takeFilter(QStringList &args, PunchFilter *filter, QString *why)
    {
        QString from, to;
        // There are two kinds of refusal. An option without its value returns false for the usage
        // text, while a value that makes no sense returns true with *why set; callers must
        // therefore test why before they use the filter.
        if (!takeOption(args, QStringLiteral("--from"), &from) || !takeOption(args, QStringLiteral("--to"), &to)
            || !takeOption(args, QStringLiteral("--employee"), &filter->empNum)
            || !takeOption(args, QStringLiteral("--department"), &filter->departmentCode))
            return false;
        // A date left out becomes a bound far outside real punches, so one side may stay open.
        // Text that is no date, such as 2024-02-30, gives an invalid QDate, which is caught below.
        filter->from = from.isEmpty() ? QDate(1900, 1, 1) : QDate::fromString(from, Qt::ISODate);
        filter->to = to.isEmpty() ? QDate(9998, 12, 31) : QDate::fromString(to, Qt::ISODate);
        if (!filter->from.isValid() || !filter->to.isValid())
            *why = QStringLiteral("--from and --to take a date as YYYY-MM-DD.");
        else if (!filter->empNum.isEmpty() && !filter->departmentCode.isEmpty())
            *why = QStringLiteral("Give --employee or --department, not both.");
        return true;
    }

    int punches(QStringList args)
    {
        PunchFilter filter;
        QString why, format = QStringLiteral("csv"), output;
        if (!takeFilter(args, &filter, &why) || !takeOption(args, QStringLiteral("--format"), &format)
            || !takeOption(args, QStringLiteral("--output"), &output) || !args.isEmpty())
            return kUsageError;
        if (!why.isEmpty())
            return done(DbStatus::failure(why));
        if (format == QLatin1String("csv")) {
            const AuditedExport::Request request{QStringLiteral("punches csv"), filter, output};
            // With a file named, the export and its audit are left to AuditedExport::toFile(),
            // which receives the writing as a callback. Its status decides the exit code.
            if (!output.isEmpty())
                return done(AuditedExport::toFile(m_admin, request, [&](QIODevice &file) {
                    return OfficeExport::writePunchesCsv(m_admin, filter, file);
                }));
            QFile stdoutFile;
            stdoutFile.open(stdout, QIODevice::WriteOnly);
            // The CSV goes to stdout past m_out's buffer, so text still waiting there must be
            // written first or it could appear after the rows.
            m_out.flush();
            const DbStatus written = OfficeExport::writePunchesCsv(m_admin, filter, stdoutFile);
            // The export is recorded only once it was written in full. A failure to record it then
            // fails the command, although the rows are already out.
            return done(written.ok() ? AuditedExport::record(m_admin, request) : written);
        }
        // The table is for the screen only, so --output with it is a usage error, as is any other
        // format name.
        if (format != QLatin1String("table") || !output.isEmpty())
            return kUsageError;
        // Negative widths align to the left. The first column is 19 wide, the length of a time
        // such as 2024-01-31 07:30:00, and the row format below must use the same widths to stay
        // under these titles.
        m_out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                     .arg(QStringLiteral("TransDate"), -19).arg(QStringLiteral("Punch"), -8)
                     .arg(QStringLiteral("empnum"), -10).arg(QStringLiteral("Name"), -30)
                     .arg(QStringLiteral("Dept"), -6).arg(QStringLiteral("Terminal"));
        PunchPageCursor cursor;
        // Fetches pages of up to 1000 rows, each starting from the cursor the page before
        // returned, so only one page is held in memory. With full pages, 2500 punches take three
        // rounds. An error in a later round leaves the earlier rows printed and returns 1.
        for (;;) {
            const auto page = m_admin.punchPage(filter, cursor, 1000);
            if (!page.ok())
                return done(page.status);
            // Type "1" is shown as IN and whatever else is stored as OUT. A punch whose last name
            // is empty gets a blank name instead of a lone comma.
            for (const PunchRecord &p : page.value.rows)
                m_out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                             .arg(p.transDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), -19)
                             .arg(p.transType == QLatin1String("1") ? QStringLiteral("IN") : QStringLiteral("OUT"), -8)
                             .arg(p.empNum, -10)
                             .arg(p.lastName.isEmpty() ? QString() : p.lastName + QStringLiteral(", ") + p.firstName, -30)
                             .arg(p.departmentCode, -6)
                             .arg(p.terminal);
            if (!page.value.hasMore)
                return 0;
            cursor = page.value.next;
        }
    }

    int timesheet(QStringList args)
    {
        PunchFilter filter;
        QString why, format, output, company, separator, site, zoneName;
        // Both dates are demanded here because takeFilter() would quietly fill in a missing one
        // with its open bound, and the time sheet would span centuries.
        if (!args.contains(QStringLiteral("--from")) || !args.contains(QStringLiteral("--to")))
            return kUsageError;
        const bool summary = takeFlag(args, QStringLiteral("--summary"));
        OfficeExport::CsvOptions csv;
        csv.byteOrderMark = takeFlag(args, QStringLiteral("--bom"));
        const bool lock = takeFlag(args, QStringLiteral("--lock"));
        if (!takeFilter(args, &filter, &why) || !takeOption(args, QStringLiteral("--format"), &format)
            || !takeOption(args, QStringLiteral("--output"), &output)
            || !takeOption(args, QStringLiteral("--company"), &company)
            || !takeOption(args, QStringLiteral("--separator"), &separator)
            || !takeOption(args, QStringLiteral("--site"), &site)
            || !takeOption(args, QStringLiteral("--time-zone"), &zoneName) || !args.isEmpty() || output.isEmpty())
            return kUsageError;
        // A summary exists as CSV only, so the format may be left out with --summary. Without it
        // the format has no default, and an empty one is refused just below.
        if (summary && format.isEmpty())
            format = QStringLiteral("csv");
        if ((format != QLatin1String("csv") && format != QLatin1String("pdf")) || (summary && format != QLatin1String("csv")))
            return kUsageError;
        // Lets the word "tab" stand for the character, which is awkward to type in a shell; the
        // character itself works too. With no separator given, the default of CsvOptions stays.
        if (separator == QLatin1String("tab"))
            separator = QStringLiteral("\t");
        if (separator == QLatin1String("\t"))
            csv.separator = QLatin1Char('\t');
        else if (separator.size() == 1 && (separator == QLatin1String(",") || separator == QLatin1String(";")))
            csv.separator = separator.at(0);
        else if (!separator.isEmpty())
            return done(DbStatus::failure(QStringLiteral("--separator is , ; or tab.")));
        // Without --time-zone the computer's own zone is used. An unknown name gives an invalid
        // QTimeZone, which the next test reports by name.
        const QTimeZone zone = zoneName.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneName.toUtf8());
        if (!zone.isValid())
            return done(DbStatus::failure(QStringLiteral("There is no time zone \"%1\".").arg(zoneName)));
        if (!why.isEmpty())
            return done(DbStatus::failure(why));
        // The sheet is computed before the export begins, so a failure here comes before toFile()
        // is called and thus before any lock is requested.
        const auto sheet = OfficeExport::timeSheet(m_admin, filter, {}, site, zone);
        if (!sheet.ok())
            return done(sheet.status);
        // Only the PDF is given department names, so the query is spared for CSV. The map's keys
        // are trimmed codes, and a lookup has to trim its code likewise.
        QHash<QString, QString> departmentNames;
        if (format == QLatin1String("pdf")) {
            const auto departments = m_admin.listDepartments();
            if (!departments.ok())
                return done(departments.status);
            for (const DepartmentRecord &d : departments.value)
                departmentNames.insert(d.code.trimmed(), d.description.trimmed());
        }
        const AuditedExport::Request request{QStringLiteral("timesheet ") + format, filter, output, lock};
        return done(AuditedExport::toFile(m_admin, request, [&](QIODevice &file) {
            // Must be tested before the format, because a summary has the format "csv" as well and
            // would otherwise be written as the daily time sheet.
            if (summary)
                return OfficeExport::writeSummaryCsv(sheet.value, filter.from, filter.to, file, csv);
            if (format == QLatin1String("csv"))
                return OfficeExport::writeTimeSheetCsv(sheet.value, file, csv);
            return OfficeExport::writeTimeSheetPdf(sheet.value, {company, filter.from, filter.to}, file, {},
                                                   departmentNames);
        }));
    }

    // References, not copies: the caller owns all three.
    PayrollAdministration &m_admin;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace

bool handles(const QStringList &args)
{
    if (args.isEmpty())
        return false;
    const QString command = args.first();
    // value(1) is empty when no verb was given. "employee" alone is thus accepted and ends in the
    // usage code from Runner, while "terminal" alone is not accepted.
    const QString verb = args.value(1);
    if (command == QLatin1String("punches") || command == QLatin1String("timesheet")
        || command == QLatin1String("department"))
        return true;
    // "employee import" and terminal verbs other than list and remove are answered with false,
    // which leaves them to the caller.
    if (command == QLatin1String("employee"))
        return verb != QLatin1String("import");
    if (command == QLatin1String("terminal"))
        return verb == QLatin1String("list") || verb == QLatin1String("remove");
    return false;
}

int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    // The callback moves args into the Runner, so it can be called once with its arguments intact.
    // args is captured by reference, which holds as long as the callback runs before this function
    // returns.
    return AdminOnDatabase::onFile(path, hostName, err,
                                   [&](PayrollAdministration &admin) { return Runner(admin, out, err).run(std::move(args)); });
}

int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err)
{
    // Differs from runOnFile() only in how the administration object is obtained; a command
    // behaves the same way once the Runner has it.
    return AdminOnDatabase::onServer(settings, hostName, err,
                                     [&](PayrollAdministration &admin) { return Runner(admin, out, err).run(std::move(args)); });
}

const char *usage()
{
    // A string literal, so the pointer stays valid for the whole run and must not be freed. The
    // option names here repeat those in Runner and have to be kept in step by hand.
    return "  employee list [TEXT]          employees whose number, machine number or name holds TEXT\n"
           "  employee add EMPNUM --lastname L [--firstname F] [--middlename M] [--department D]\n"
           "               [--machine N] [--photo IMAGE]\n"
           "  employee edit EMPNUM [the options of add] [--no-photo]   change only what is given\n"
           "  employee remove EMPNUM        remove from both masters with the fingers; punches stay\n"
           "  department list | add CODE DESCRIPTION | rename CODE DESCRIPTION | remove CODE\n"
           "  terminal list | remove HOST\n"
           "  punches [--from YYYY-MM-DD --to YYYY-MM-DD] [--employee N|--department D]\n"
           "          [--format table|csv] [--output FILE]   newest first (csv by default)\n"
           "  timesheet --from YYYY-MM-DD --to YYYY-MM-DD [--employee N|--department D]\n"
           "            --format csv|pdf --output FILE [--company NAME] [--lock]\n"
           "            [--summary] [--separator ,|;|tab] [--bom] [--site CODE] [--time-zone ZONE]\n"
           "            each day's result (schedules, holidays, rounding); --summary: one row per\n"
           "            employee of the period's totals (csv); ZONE e.g. Asia/Manila (default: this computer's)\n"
           "            --lock locks the period with the export: no file when it cannot be locked\n"
           "  (these commands work on the embedded file and on a server alike)\n";
}

} // namespace OfficeCommands
