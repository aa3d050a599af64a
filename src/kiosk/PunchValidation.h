#pragma once

#include "kiosk/TransactionKind.h"

#include <QDateTime>
#include <QString>

class LocalClock;
class PendingEvents;
class TimeKeepingDatabase;

// What the employee's last punch says about the punch now.
struct LastPunchVerdict
{
    enum class Outcome {
        FirstPunch,   // no punch yet: save
        Save,         // a different kind of punch last: save
        AskAgain,     // the same kind last: ask the repeat question first
        TooSoon,      // within 15 minutes of the last one (at the sites with that rule)
        Fault,        // the last punch could not be read: save nothing
    };
    Outcome outcome = Outcome::FirstPunch;
    QString question;   // the repeat question, for AskAgain
};

// The checks after a finger matched: the 15-minute rule and the repeat question.
class PunchValidation
{
public:
    static inline const QString kNotFound = QStringLiteral("Employee # not found!");
    static inline const QString kTooSoon = QStringLiteral("Invalid transaction. Please try again after 15 minutes.");
    static inline const QString kFault = QStringLiteral("Last punch could not be read. Please contact EDP.");
    static inline const QString kNumberChanged =
        QStringLiteral("Employee # changed during verification. Please place your finger again.");

    PunchValidation(TimeKeepingDatabase &database, const LocalClock &clock, PendingEvents &pendingEvents)
        : m_database(database), m_clock(clock), m_pendingEvents(pendingEvents)
    {
    }

    // Reads E's last punch. Pending events run once between the 15-minute rule
    // and the comparison of the kinds, when there is a last punch.
    LastPunchVerdict CheckLastPunch(const QString &E, TransactionKind Transaction, bool fifteenMinuteRule) const;

    // Minute boundaries passed from one local time to another (seconds play no part).
    static qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to);
    // The four lines of the repeat question, CR LF between them.
    static QString confirmationText(const QString &T, const QDateTime &lastPunch);

private:
    TimeKeepingDatabase &m_database;
    const LocalClock &m_clock;
    PendingEvents &m_pendingEvents;
};
