#pragma once

#include "database/PayrollAdministration.h"
#include "office/TimeSheet.h"

#include <QHash>
#include <QList>

// The corrections in effect over an export's period, as the exports mark them: the punches they
// added (with the employee's names), the kiosk's punches they voided, and the reasons.
// Corrections are few beside the punches, so they are read whole once per export.
class CorrectionMarks
{
public:
    // A punch added by a correction, as a row of the punches export.
    struct AddedPunch
    {
        PunchRecord punch;
        QString mark; // "correction 7: forgot to punch out"
    };

    // The filter's corrections in effect (its period, its employee or department), the punches added
    // only when wanted; fails with the database's text.
    static DbResult<CorrectionMarks> load(PayrollAdministration &admin, const PunchFilter &filter,
                                          bool withAddedPunches = true);

    // The punches added, newest first.
    const QList<AddedPunch> &added() const { return m_added; }
    // Whether a kiosk's punch is voided by a correction in effect.
    bool voided(qint64 punchId) const { return m_voided.contains(punchId); }
    // Notes on each time sheet day a void touched (the day of the voided punch): "punch voided: reason".
    void markVoids(QList<TimeSheetEmployee> &sheet) const;

private:
    struct Void
    {
        QString empNum;
        QDateTime punchDate;
        QString reason;
        bool replaced = false; // voided by a replacement, whose added punch carries the note
    };
    QList<AddedPunch> m_added;
    QHash<qint64, Void> m_voided;
};
