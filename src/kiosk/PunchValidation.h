#pragma once

#include "kiosk/TransactionKind.h"

#include <QDateTime>
#include <QString>

struct KioskContext;

// What happens after a finger matched: look the employee up again, then show
// the time record or check the last punch (15-minute rule, repeat question)
// before saving.
class PunchValidation
{
public:
    static inline const QString kNotFound = QStringLiteral("Employee # not found!");
    static inline const QString kTooSoon = QStringLiteral("Invalid transaction. Please try again after 15 minutes.");
    static inline const QString kFault = QStringLiteral("Last punch could not be read. Please contact EDP.");
    static inline const QString kNumberChanged =
        QStringLiteral("Employee # changed during verification. Please place your finger again.");

    explicit PunchValidation(KioskContext &context) : m_context(context) {}

    void Process();
    // Process for the employee a finger was verified against: when the box
    // no longer holds that number, nothing is saved and the status line says so.
    void ProcessVerified(const QString &VerifiedNumber);
    // True when the punch may be saved now; false when refused or a confirmation is pending.
    bool CheckLastPunch(TransactionKind Transaction);

    // Minute boundaries passed from one local time to another (seconds play no part).
    static qint64 minuteBoundaries(const QDateTime &from, const QDateTime &to);
    // The four lines of the repeat question, CR LF between them.
    static QString confirmationText(const QString &T, const QDateTime &lastPunch);

private:
    KioskContext &m_context;
};
