#pragma once

#include "database/DbStatus.h"
#include "kiosk/TransactionKind.h"

#include <QString>

class KeptPunches;
class LocalClock;
class TimeKeepingDatabase;

// How recording a punch ended.
struct RecordedPunch
{
    enum class Outcome { Saved, Kept, Failed };
    Outcome outcome = Outcome::Failed;
    DbStatus status;
};

// Records a punch through the save procedure: the number, the kiosk's date and
// time, the transaction code, its control code, the terminal's value and the
// punch's own random id. With punches kept on the kiosk, the punch is written
// to the journal first and, when the server does not answer, left there for the
// background forwarder.
class PunchRecording
{
public:
    static inline const QString kSaveFailed = QStringLiteral("Problem encountered while saving data. Please contact EDP.");

    PunchRecording(TimeKeepingDatabase &database, const LocalClock &clock, const QString &TerminalSaveAs)
        : m_database(database), m_clock(clock), m_terminal(TerminalSaveAs)
    {
    }

    // Null: every punch is saved on the server or fails, as without the setting.
    void setKeptPunches(KeptPunches *kept) { m_kept = kept; }

    // Fails with the database's description (and logs it).
    RecordedPunch RecordPunch(const QString &E, TransactionKind Transaction) const;

private:
    TimeKeepingDatabase &m_database;
    const LocalClock &m_clock;
    QString m_terminal;
    KeptPunches *m_kept = nullptr;
};
