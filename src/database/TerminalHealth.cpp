/*
 * Judges a terminal's last heartbeat against the server time that the caller passes in.
 * silentSeconds() and backlogAgeSeconds() measure ages, with -1 for nothing to measure; state()
 * turns the silence into a state, and problems() puts these together with the reader and clock
 * findings as phrases. Nothing is kept between calls.
 */
#include "database/TerminalHealth.h"

#include <QVersionNumber>

namespace TerminalHealth {

QString stateName(State state)
{
    switch (state) {
    case State::Online: return QStringLiteral("online");
    case State::Stale: return QStringLiteral("stale");
    case State::NeverSeen: return QStringLiteral("never seen");
    }
    return {};
}

qint64 silentSeconds(const TerminalStatusRecord &terminal, const QDateTime &serverNow)
{
    if (!terminal.seen || !terminal.lastSeen.isValid())
        return -1;
    // A heartbeat later than serverNow counts as 0 seconds, so a negative result keeps its one
    // meaning, never seen.
    return qMax<qint64>(0, terminal.lastSeen.secsTo(serverNow));
}

State state(const TerminalStatusRecord &terminal, const QDateTime &serverNow, const Limits &limits)
{
    const qint64 silent = silentSeconds(terminal, serverNow);
    if (silent < 0)
        return State::NeverSeen;
    // With an interval of 30 s and 3 intervals, 90 s of silence is still online and 91 s is stale.
    // An interval of 0 or less counts as 1 s, and the 64-bit product cannot overflow.
    return silent <= qint64(limits.staleIntervals) * qMax(1, terminal.intervalSeconds) ? State::Online : State::Stale;
}

// A positive offset means the kiosk's clock is ahead. A punch kept at 10:05:00 on a clock 300 s
// ahead was made at 10:00:00 server time, so at 10:20:00 it is 1200 s old, not 900.
qint64 backlogAgeSeconds(const TerminalStatusRecord &terminal, const QDateTime &serverNow)
{
    if (!terminal.seen || terminal.backlog <= 0 || !terminal.oldestBacklog.isValid())
        return -1;
    // The kiosk's clock, brought to the server's by the offset it last had.
    const QDateTime onServerClock = terminal.oldestBacklog.addSecs(-terminal.clockOffsetSeconds);
    return qMax<qint64>(0, onServerClock.secsTo(serverNow));
}

QStringList problems(const TerminalStatusRecord &terminal, const QDateTime &serverNow, const Limits &limits)
{
    const State now = state(terminal, serverNow, limits);
    // The other fields mean nothing without a heartbeat, so no further phrase is added.
    if (now == State::NeverSeen)
        return {QStringLiteral("never seen")};
    QStringList found;
    if (now == State::Stale)
        found << QStringLiteral("stale: not seen for %1 s").arg(silentSeconds(terminal, serverNow));
    if (terminal.readerState != QLatin1String("connected"))
        found << (terminal.readerState == QLatin1String("disconnected") ? QStringLiteral("reader disconnected")
                                                                        : QStringLiteral("no reader"));
    if (qAbs(terminal.clockOffsetSeconds) > limits.clockOffsetSeconds)
        found << QStringLiteral("clock %1 s %2")
                     .arg(qAbs(terminal.clockOffsetSeconds))
                     .arg(terminal.clockOffsetSeconds > 0 ? QStringLiteral("ahead") : QStringLiteral("behind"));
    const qint64 age = backlogAgeSeconds(terminal, serverNow);
    // The -1 for no backlog never exceeds a limit of 0 or more.
    if (age > limits.backlogAgeSeconds)
        found << QStringLiteral("%1 kept punches, the oldest %2 s old").arg(terminal.backlog).arg(age);
    return found;
}

bool isOlderVersion(const QString &version, const QString &newest)
{
    // Compares number by number, so 1.9.0 is older than 1.10.0, although as text it would sort
    // after it.
    return QVersionNumber::fromString(version) < QVersionNumber::fromString(newest);
}

QString newestVersion(const QList<TerminalStatusRecord> &terminals)
{
    QString newest;
    for (const TerminalStatusRecord &t : terminals)
        if (t.seen && (newest.isEmpty() || isOlderVersion(newest, t.programVersion)))
            newest = t.programVersion;
    return newest;
}

} // namespace TerminalHealth
