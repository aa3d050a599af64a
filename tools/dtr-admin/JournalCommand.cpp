/*
 * Prints the punches held in a kiosk's journal file as CSV, the pending ones first and then the
 * refused ones. Both lists are fetched before the header is written, so a failed read leaves no
 * partial table on the output.
 */
#include "dtr-admin/JournalCommand.h"

#include "kiosk/offline/PunchJournal.h"

#include <QDir>
#include <QFileInfo>

namespace JournalCommand {

namespace {
QString csv(QString field)
{
    // Quotes only where a comma, quote or line feed would break the row; a"b,c becomes "a""b,c".
    // The field is taken by value, so doubling the quotes leaves the caller's text alone.
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

QString defaultStateFolder()
{
    // An unset or empty XDG_STATE_HOME leads to ~/.local/state/dtr.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    return (state.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : state) + QStringLiteral("/dtr");
}
} // namespace

bool handles(const QStringList &args)
{
    return args.value(0) == QLatin1String("journal");
}

int run(QStringList args, QTextStream &out, QTextStream &err)
{
    args.removeFirst();
    QString folder = defaultStateFolder();
    // Just this pair or nothing is accepted; "--state-folder" without a folder is a usage error.
    if (args.size() == 2 && args.at(0) == QLatin1String("--state-folder"))
        folder = args.at(1);
    else if (!args.isEmpty())
        return 2;
    const QString path = QDir(folder).filePath(PunchJournal::kFileName);
    // Tested before opening, so that a wrong folder is answered with the path that was looked at.
    if (!QFileInfo(path).isFile()) {
        err << "dtr-admin: there is no punch journal at " << path << Qt::endl;
        return 1;
    }
    auto journal = PunchJournal::open(path, 1, false);
    if (!journal.ok()) {
        err << "dtr-admin: " << journal.status.description() << Qt::endl;
        return 1;
    }
    const auto pending = journal.value->pending(10000000);
    const auto refused = journal.value->refused();
    if (!pending.ok() || !refused.ok()) {
        err << "dtr-admin: " << (pending.ok() ? refused.status : pending.status).description() << Qt::endl;
        return 1;
    }
    out << "state,made,employee,date_time,type,terminal,id,reason\n";
    for (const QList<JournalPunch> *list : {&pending.value, &refused.value})
        for (const JournalPunch &p : *list)
            out << (p.state == JournalPunch::State::Refused ? "refused" : "pending") << ','
                << p.madeAt.toString(Qt::ISODate) << ',' << csv(p.punch.empNum) << ',' << csv(p.punch.dateTime) << ','
                << p.punch.transType << ',' << csv(p.punch.terminal) << ',' << p.punch.punchId << ','
                << csv(p.refusal) << '\n';
    // The totals go to err, which keeps the CSV on out free of other lines when it is redirected
    // to a file.
    err << pending.value.size() << " punch(es) not yet forwarded, " << refused.value.size()
        << " refused on forwarding" << Qt::endl;
    return 0;
}

} // namespace JournalCommand
