/*
 * Reports the state of the terminals as a table or as Prometheus text, and lists, purges or sets
 * the retention of refused attempts. runOnFile() and runOnServer() open a connection, wrap it in a
 * SqlPayrollAdministration and meet in run(), where Runner picks the command by its leading words.
 * Options are removed from the argument list as they are recognised, so whatever remains is a
 * usage error. When the database fails and Prometheus output was asked for, a metric saying so is
 * still written, which lets a collector tell a dead database from a stale file.
 */
#include "dtr-admin/TerminalCommands.h"

#include "database/PayrollAdministration.h"
#include "database/TerminalHealth.h"
#include "database/admin/SqlPayrollAdministration.h"
#include "database/embedded/EmbeddedConnection.h"
#include "database/server/ServerConnection.h"
#include "dtr-admin/TextTable.h"

#include <QFile>
#include <functional>
#include <QSaveFile>
#include <QTextStream>

namespace TerminalCommands {

namespace {

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList &args, const QString &name, QString *value)
{
    // An absent option counts as success and leaves *value alone, so callers put their default
    // there first. Only the first occurrence is removed; a repeated option stays in args and is
    // caught by the caller's test for leftovers.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    *value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// "--name N" as a whole number from minimum up; false on a bad value (told on err).
bool takeNumber(QStringList &args, const QString &name, int minimum, int *value, QTextStream &err)
{
    // Stays null when the option is absent, which keeps the caller's default in *value.
    QString text;
    if (!takeOption(args, name, &text))
        return false;
    if (text.isNull())
        return true;
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt also clears ok for trailing text and for numbers too large for an int, so "5x" and
    // "99999999999" are refused just like a 0 where the minimum is 1.
    if (!ok || n < minimum) {
        err << "dtr-admin: " << name << " must be a whole number from " << minimum << ", not \"" << text << "\"."
            << Qt::endl;
        return false;
    }
    *value = n;
    return true;
}

// An invalid time becomes an empty string, and so an empty table cell.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// A label value of the Prometheus text format: backslash, double quote and newline escaped.
QString labelValue(const QString &text)
{
    QString escaped = text;
    // The backslash has to come first, or the backslashes added by the next two replacements would
    // be doubled. In this order a"b becomes a\"b; with the quote handled first it would end as
    // a\\"b, where the quote closes the label early.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
    escaped.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void metricHead(QString &text, const char *name, const char *help)
{
    // The name fills both places marked %1. Every metric written here is declared a gauge, as its
    // value can go down as well as up.
    text += QStringLiteral("# HELP %1 %2\n# TYPE %1 gauge\n").arg(QLatin1String(name), QLatin1String(help));
}

QString databaseUpMetric(bool up)
{
    QString text;
    metricHead(text, "dtr_terminals_database_up", "1 when the PAYROLL database answered the check.");
    text += QStringLiteral("dtr_terminals_database_up %1\n").arg(up ? 1 : 0);
    return text;
}

// Expects a board that was read successfully, and so starts with the database reported as up; the
// callers write databaseUpMetric(false) themselves when it was not.
QString prometheusText(const TerminalBoard &board, const TerminalHealth::Limits &limits)
{
    using namespace TerminalHealth;
    QString text = databaseUpMetric(true);
    struct Metric
    {
        const char *name;
        const char *help;
        // Null and "0" differ: null drops the sample for that terminal, while "0" is written as a
        // reading. A terminal never heard from thus has no backlog sample, not a backlog of 0.
        std::function<QString(const TerminalStatusRecord &)> value; // null QString: left out
    };
    // Ages are measured against the server's time, not the clock of the machine running this
    // program. The lambdas below hold this and limits by reference, so the table must not outlive
    // this call.
    const QDateTime &now = board.serverNow;
    const Metric metrics[] = {
        {"dtr_terminal_online", "1 when the terminal was heard from within its stale bound.",
         [&](const TerminalStatusRecord &t) { return QString::number(state(t, now, limits) == State::Online ? 1 : 0); }},
        {"dtr_terminal_seen", "1 once the terminal has sent a heartbeat.",
         [](const TerminalStatusRecord &t) { return QString::number(t.seen ? 1 : 0); }},
        {"dtr_terminal_last_seen_age_seconds", "Seconds since the server last heard from the terminal.",
         [&](const TerminalStatusRecord &t) {
             // A negative result is treated as no age to report, so the sample is left out.
             const qint64 silent = silentSeconds(t, now);
             return silent < 0 ? QString() : QString::number(silent);
         }},
        {"dtr_terminal_reader_connected", "1 when the terminal's fingerprint reader is connected.",
         [](const TerminalStatusRecord &t) {
             return t.seen ? QString::number(t.readerState == QLatin1String("connected") ? 1 : 0) : QString();
         }},
        {"dtr_terminal_clock_offset_seconds", "Seconds the terminal's clock is ahead of the server's (negative: behind).",
         [](const TerminalStatusRecord &t) { return t.seen ? QString::number(t.clockOffsetSeconds) : QString(); }},
        {"dtr_terminal_backlog_punches", "Punches kept on the terminal, not yet forwarded.",
         [](const TerminalStatusRecord &t) { return t.seen ? QString::number(t.backlog) : QString(); }},
        {"dtr_terminal_backlog_oldest_age_seconds", "Age of the oldest kept punch (0 when none).",
         [&](const TerminalStatusRecord &t) {
             // For a seen terminal a negative age is raised to 0, so the metric is present even
             // when nothing is waiting; only an unseen terminal lacks it.
             return t.seen ? QString::number(qMax<qint64>(0, backlogAgeSeconds(t, now))) : QString();
         }},
        {"dtr_terminal_problems", "How many things about the terminal need attention.",
         [&](const TerminalStatusRecord &t) { return QString::number(problems(t, now, limits).size()); }},
    };
    // Metrics are the outer loop because the text format wants all samples of one metric together
    // below its HELP and TYPE lines. Looping over terminals first would scatter them.
    for (const Metric &metric : metrics) {
        metricHead(text, metric.name, metric.help);
        for (const TerminalStatusRecord &t : board.terminals) {
            const QString value = metric.value(t);
            if (!value.isNull())
                text += QStringLiteral("%1{terminal=%2} %3\n")
                            .arg(QLatin1String(metric.name), labelValue(t.computerName), value);
        }
    }
    // The value is fixed at 1 and the facts are in the labels, as Prometheus samples hold numbers
    // only. It stands outside the table because its samples have more labels than the terminal
    // name.
    metricHead(text, "dtr_terminal_info", "The terminal's program version and reader device.");
    // All three labels go into a single arg() call, which fills the places in one pass. With
    // chained calls, a terminal name containing "%2" would itself be taken for a place to fill.
    for (const TerminalStatusRecord &t : board.terminals)
        if (t.seen)
            text += QStringLiteral("dtr_terminal_info{terminal=%1,version=%2,reader_device=%3} 1\n")
                        .arg(labelValue(t.computerName), labelValue(t.programVersion), labelValue(t.readerDevice));
    return text;
}

// Writes text to path through a file beside it, renamed into place, so that a reader never sees
// half a file; the monitoring user reads it.
bool writeAtomically(const QString &path, const QString &text, QTextStream &err)
{
    QSaveFile file(path);
    // The order matters: permissions are set on the temporary file before commit() renames it, so
    // the file appears under its final name already readable by others. The first step that fails
    // skips commit(), and the previous file at path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther)
        || !file.commit()) {
        err << "dtr-admin: " << path << " could not be written: " << file.errorString() << Qt::endl;
        return false;
    }
    return true;
}

// Runs one command on an already opened database. It only borrows the administration and the two
// streams, so they must outlive it.
class Runner
{
public:
    Runner(PayrollAdministration &admin, QTextStream &out, QTextStream &err) : m_admin(admin), m_out(out), m_err(err) {}

    int run(QStringList args)
    {
        // Needs a non-empty list. The value(0) calls after it give an empty string past the end,
        // so "terminals" alone falls through to the usage error.
        const QString command = args.takeFirst();
        if (command == QLatin1String("terminals") && args.value(0) == QLatin1String("status"))
            return status(args.mid(1));
        if (command == QLatin1String("attempts"))
            return attempts(args);
        return kUsageError;
    }

private:
    int status(QStringList args)
    {
        // Starts with the default limits; an option that is not given leaves its default in place.
        TerminalHealth::Limits limits;
        QString format = QStringLiteral("table"), output;
        const bool check = args.removeAll(QStringLiteral("--check")) > 0;
        // The option is in minutes and the limit in seconds, so the default is brought to minutes
        // here and the result turned back below: "--max-backlog-age 20" ends as 1200 seconds.
        int backlogMinutes = limits.backlogAgeSeconds / 60;
        // The conditions run from left to right, and args.isEmpty() is only meaningful after every
        // option has been taken out, so a new option belongs before it.
        if (!takeOption(args, QStringLiteral("--format"), &format) || !takeOption(args, QStringLiteral("--output"), &output)
            || !takeNumber(args, QStringLiteral("--stale-intervals"), 1, &limits.staleIntervals, m_err)
            || !takeNumber(args, QStringLiteral("--max-clock-offset"), 0, &limits.clockOffsetSeconds, m_err)
            || !takeNumber(args, QStringLiteral("--max-backlog-age"), 0, &backlogMinutes, m_err) || !args.isEmpty()
            || (format != QLatin1String("table") && format != QLatin1String("prometheus")))
            return kUsageError;
        limits.backlogAgeSeconds = backlogMinutes * 60;
        const bool prometheus = format == QLatin1String("prometheus");
        const auto board = m_admin.terminalBoard();
        if (!board.ok()) {
            m_err << "dtr-admin: the terminals could not be read: " << board.status.description() << Qt::endl;
            // The result of this write is not used, as the exit code is kUnreachable either way.
            // In table format nothing is written and an existing output file keeps its old
            // content.
            if (prometheus)
                write(databaseUpMetric(false), output);
            return kUnreachable;
        }
        int needingAttention = 0;
        for (const TerminalStatusRecord &t : board.value.terminals)
            if (!TerminalHealth::problems(t, board.value.serverNow, limits).isEmpty())
                ++needingAttention;
        if (prometheus) {
            if (!write(prometheusText(board.value, limits), output))
                return 1;
        } else if (!write(tableText(board.value, limits), output)) {
            return 1;
        }
        // Tested after the report is written, so the table or metrics are there even when the exit
        // code is kAttention. Without --check the count has no effect.
        if (check && needingAttention > 0) {
            m_err << "dtr-admin: " << needingAttention << " of " << board.value.terminals.size()
                  << " terminals need attention." << Qt::endl;
            return kAttention;
        }
        return 0;
    }

    // An empty output name means the out stream, which is flushed at once; otherwise the text
    // replaces the named file as a whole.
    bool write(const QString &text, const QString &output)
    {
        if (!output.isEmpty())
            return writeAtomically(output, text, m_err);
        m_out << text;
        m_out.flush();
        return true;
    }

    static QString tableText(const TerminalBoard &board, const TerminalHealth::Limits &limits)
    {
        using namespace TerminalHealth;
        // The yardstick is the newest version among the terminals themselves, so "(old)" means
        // behind another terminal, not behind this program.
        const QString newest = newestVersion(board.terminals);
        QList<QStringList> rows;
        for (const TerminalStatusRecord &t : board.terminals) {
            const QStringList found = problems(t, board.serverNow, limits);
            if (!t.seen) {
                // The seven empty cells keep the row at eleven, matching the headings, so that the
                // problems still land under Attention.
                rows << QStringList{t.computerName, t.saveAs, stateName(State::NeverSeen), {}, {}, {}, {}, {}, {}, {},
                                    found.join(QLatin1String("; "))};
                continue;
            }
            QString version = t.programVersion;
            if (isOlderVersion(version, newest))
                version += QStringLiteral(" (old)");
            QString reader = t.readerState;
            if (!t.readerDevice.isEmpty())
                reader += QStringLiteral(" (%1)").arg(t.readerDevice);
            rows << QStringList{t.computerName,
                                t.saveAs,
                                stateName(state(t, board.serverNow, limits)),
                                version,
                                reader,
                                QString::number(t.clockOffsetSeconds),
                                QString::number(t.backlog),
                                timeText(t.oldestBacklog),
                                timeText(t.lastPunch),
                                timeText(t.lastSeen),
                                found.join(QLatin1String("; "))};
        }
        QString text;
        QTextStream stream(&text);
        TextTable::print(stream,
                         {QStringLiteral("Terminal"), QStringLiteral("Saves as"), QStringLiteral("State"),
                          QStringLiteral("Version"), QStringLiteral("Reader"), QStringLiteral("Clock offset (s)"),
                          QStringLiteral("Backlog"), QStringLiteral("Oldest kept"), QStringLiteral("Last punch"),
                          QStringLiteral("Last seen"), QStringLiteral("Attention")},
                         rows);
        stream.flush();
        return text;
    }

    // "purge" is accepted only alone and "keep" with at most one argument. Anything else falls
    // through to the listing, where "purge now" leaves both words in args and ends as a usage
    // error.
    int attempts(QStringList args)
    {
        if (args.value(0) == QLatin1String("purge") && args.size() == 1) {
            const auto purged = m_admin.purgeRefusedAttempts();
            if (!purged.ok())
                return failed(purged.status);
            const auto days = m_admin.refusedAttemptDays();
            m_out << purged.value << " refused attempts older than " << days.value << " days deleted." << Qt::endl;
            return 0;
        }
        if (args.value(0) == QLatin1String("keep") && args.size() <= 2) {
            // Only text that is not a whole number is caught here; whether a value such as 0 or -5
            // is acceptable is left to setRefusedAttemptDays() and its status.
            if (args.size() == 2) {
                bool ok = false;
                const int days = args.at(1).toInt(&ok);
                if (!ok)
                    return failed(DbStatus::failure(QStringLiteral("\"%1\" is not a number of days.").arg(args.at(1))));
                const DbStatus set = m_admin.setRefusedAttemptDays(days);
                if (!set.ok())
                    return failed(set);
            }
            // Read back after a change too, so "keep 30" reports what the database now gives, and
            // "keep" alone only reports.
            const auto days = m_admin.refusedAttemptDays();
            if (!days.ok())
                return failed(days.status);
            m_out << "Refused attempts are kept " << days.value << " days." << Qt::endl;
            return 0;
        }
        RefusedAttemptFilter filter;
        QString from, to;
        if (!takeOption(args, QStringLiteral("--employee"), &filter.empNum)
            || !takeOption(args, QStringLiteral("--from"), &from) || !takeOption(args, QStringLiteral("--to"), &to)
            || !args.isEmpty())
            return kUsageError;
        filter.from = QDate::fromString(from, Qt::ISODate);
        filter.to = QDate::fromString(to, Qt::ISODate);
        // An absent option and a malformed date both give an invalid QDate, so the text is tested
        // as well: no text means no bound was given, while text without a valid date, such as one
        // with month 13, is refused.
        if ((!from.isEmpty() && !filter.from.isValid()) || (!to.isEmpty() && !filter.to.isValid()))
            return failed(DbStatus::failure(QStringLiteral("Dates are YYYY-MM-DD.")));
        const auto found = m_admin.refusedAttempts(filter);
        if (!found.ok())
            return failed(found.status);
        QList<QStringList> rows;
        for (const RefusedAttemptRecord &a : found.value)
            rows << QStringList{timeText(a.attemptedAt), a.computerName, a.empNum, transactionName(a.transType), a.reason};
        TextTable::print(m_out,
                         {QStringLiteral("Time"), QStringLiteral("Terminal"), QStringLiteral("Number"),
                          QStringLiteral("Transaction"), QStringLiteral("Reason")},
                         rows);
        return 0;
    }

    // An unlisted code is returned unchanged, so "7" shows as "7" and the row is not lost.
    static QString transactionName(const QString &code)
    {
        if (code == QLatin1String("1"))
            return QStringLiteral("IN");
        if (code == QLatin1String("3"))
            return QStringLiteral("OUT");
        if (code == QLatin1String("5"))
            return QStringLiteral("VERIFY");
        return code;
    }

    int failed(const DbStatus &status)
    {
        m_err << "dtr-admin: " << status.description() << Qt::endl;
        return 1;
    }

    PayrollAdministration &m_admin;
    QTextStream &m_out;
    QTextStream &m_err;
};

// Used when opening failed, before Runner has looked at the arguments. Only --format and --output
// are looked for, in a copy of args, and other mistakes go unreported because the connection
// failure decides the exit code.
int unreachable(const DbStatus &status, const QStringList &args, QTextStream &out, QTextStream &err)
{
    err << "dtr-admin: the database cannot be reached: " << status.description() << Qt::endl;
    // The monitoring file still says so, for the collector to alert on.
    QStringList rest = args;
    QString format, output;
    if (takeOption(rest, QStringLiteral("--format"), &format) && takeOption(rest, QStringLiteral("--output"), &output)
        && format == QLatin1String("prometheus")) {
        if (output.isEmpty())
            out << databaseUpMetric(false);
        else
            writeAtomically(output, databaseUpMetric(false), err);
    }
    return kUnreachable;
}

} // namespace

// value() gives an empty string for a missing argument, so short or empty lists need no size test.
bool handles(const QStringList &args)
{
    return (args.value(0) == QLatin1String("terminals") && args.value(1) == QLatin1String("status"))
           || args.value(0) == QLatin1String("attempts");
}

int run(PayrollAdministration &admin, QStringList args, QTextStream &out, QTextStream &err)
{
    return Runner(admin, out, err).run(std::move(args));
}

int runOnFile(const QString &path, const QString &hostName, QStringList args, QTextStream &out, QTextStream &err)
{
    auto opened = EmbeddedConnection::open(path, hostName);
    if (!opened.ok())
        return unreachable(opened.status, args, out, err);
    // admin works on the connection that opened owns. Being declared later it is destroyed first,
    // so the connection outlasts it.
    SqlPayrollAdministration admin(*opened.value, DatabaseSettings::Kind::Embedded);
    return run(admin, std::move(args), out, err);
}

int runOnServer(const DatabaseSettings &settings, const QString &hostName, QStringList args, QTextStream &out,
                QTextStream &err)
{
    auto opened = ServerConnection::open(settings, settings.database, settings.user, settings.password, hostName);
    if (!opened.ok())
        return unreachable(opened.status, args, out, err);
    // The kind comes from the settings here, as a server may be PostgreSQL or SQL Server;
    // runOnFile() fixes it to Embedded.
    SqlPayrollAdministration admin(*opened.value, settings.kind);
    return run(admin, std::move(args), out, err);
}

// The limits quoted in this text are typed in, not taken from TerminalHealth::Limits, so a changed
// default has to be changed here too.
const char *usage()
{
    return "  terminals status [--check] [--format table|prometheus] [--output FILE]\n"
           "                   [--stale-intervals N] [--max-clock-offset SECONDS] [--max-backlog-age MINUTES]\n"
           "                                every terminal as its kiosk last reported; --check exits 1 when one\n"
           "                                is stale (3 intervals), has no reader, drifts (60 s) or keeps a punch\n"
           "                                unforwarded (15 min); 3 when the database cannot be reached\n"
           "  attempts [--employee N] [--from D] [--to D]   the attempts the kiosks refused, newest first\n"
           "  attempts purge                delete the refused attempts older than the kept days (daily job)\n"
           "  attempts keep [DAYS]          how many days refused attempts are kept (default 90)\n";
}

} // namespace TerminalCommands
