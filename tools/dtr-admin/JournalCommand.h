#pragma once

#include <QStringList>
#include <QTextStream>

// dtr-admin journal [--state-folder DIR]: what a kiosk keeps in its punch journal (OfflinePunches),
// read on the kiosk's own computer: the punches not yet forwarded, and those the server refused on
// forwarding with its reason, as CSV. No database is reached.
namespace JournalCommand {

inline const char kUsage[] =
    "On a kiosk's computer:\n"
    "  journal [--state-folder DIR]  the punches the kiosk keeps (not yet forwarded, refused on forwarding)\n"
    "                                as CSV: state,made,employee,date_time,type,terminal,id,reason\n";

bool handles(const QStringList &args);
// 0 done, 1 failed (the reason on err), 2 usage.
int run(QStringList args, QTextStream &out, QTextStream &err);

} // namespace JournalCommand
