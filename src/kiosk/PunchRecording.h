#pragma once

#include "kiosk/TransactionKind.h"

#include <QString>

struct KioskContext;

// Records the punch of the employee in the number box, reloads the recent
// punches, and announces it on the status line and through the character.
class PunchRecording
{
public:
    static inline const QString kSaveFailed = QStringLiteral("Problem encountered while saving data. Please contact EDP.");

    explicit PunchRecording(KioskContext &context) : m_context(context) {}

    void SavePunch(TransactionKind Transaction);

private:
    bool announce(TransactionKind Transaction);
    KioskContext &m_context;
};
