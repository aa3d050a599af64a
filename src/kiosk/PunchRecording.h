#pragma once

#include "database/DbStatus.h"
#include "kiosk/TransactionKind.h"

#include <QString>

class LocalClock;
class TimeKeepingDatabase;

// Records a punch through the save procedure: the number, the kiosk's date and
// time, the transaction code, its control code and the terminal's value.
class PunchRecording
{
public:
    static inline const QString kSaveFailed = QStringLiteral("Problem encountered while saving data. Please contact EDP.");

    PunchRecording(TimeKeepingDatabase &database, const LocalClock &clock, const QString &TerminalSaveAs)
        : m_database(database), m_clock(clock), m_terminal(TerminalSaveAs)
    {
    }

    // Fails with the database's description (and logs it).
    DbStatus SavePunch(const QString &E, TransactionKind Transaction) const;

private:
    TimeKeepingDatabase &m_database;
    const LocalClock &m_clock;
    QString m_terminal;
};
