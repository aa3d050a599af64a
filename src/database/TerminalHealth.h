#pragma once

#include "database/AdminRecords.h"

#include <QStringList>

// How a terminal stands, judged from its last heartbeat against the server's clock: the same
// judgement for the terminals board, `dtr-admin terminals status --check` and the monitoring file.
namespace TerminalHealth {

enum class State { Online, Stale, NeverSeen };

// The bounds beyond which a terminal needs attention.
struct Limits
{
    int staleIntervals = 3;           // not seen within this many of its own intervals: stale
    int clockOffsetSeconds = 60;      // its clock further off than this
    int backlogAgeSeconds = 15 * 60;  // a kept punch older than this not yet forwarded
};

// "online", "stale" or "never seen".
QString stateName(State state);

State state(const TerminalStatusRecord &terminal, const QDateTime &serverNow, const Limits &limits);

// Seconds since the server last heard from it; -1 when never.
qint64 silentSeconds(const TerminalStatusRecord &terminal, const QDateTime &serverNow);

// Age in seconds of its oldest kept punch on the server's clock; -1 when it keeps none.
qint64 backlogAgeSeconds(const TerminalStatusRecord &terminal, const QDateTime &serverNow);

// What needs attention, one phrase each ("stale: not seen for 125 s", "no reader", "clock 3600 s
// ahead", "2 punches kept since 09:14"); empty when all is well.
QStringList problems(const TerminalStatusRecord &terminal, const QDateTime &serverNow, const Limits &limits);

// True when version (dotted numbers, e.g. "1.4.2") is older than newest.
bool isOlderVersion(const QString &version, const QString &newest);

// The newest program version among the terminals seen; empty when none was.
QString newestVersion(const QList<TerminalStatusRecord> &terminals);

} // namespace TerminalHealth
