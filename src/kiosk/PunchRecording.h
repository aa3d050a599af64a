#pragma once

#include <QString>

struct KioskContext;

// Records the punch of the employee in the number box, reloads the recent
// punches, and announces it on the status line and through the character.
class PunchRecording
{
public:
    static inline const QString kSaveFailed = QStringLiteral("Problem encountered while saving data. Please contact EDP.");

    explicit PunchRecording(KioskContext &context) : m_context(context) {}

    void SavePunch(const QString &Code);

private:
    bool announce(const QString &Code);
    KioskContext &m_context;
};
