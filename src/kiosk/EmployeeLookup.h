#pragma once

#include <QString>
#include <QVariant>

struct KioskContext;

// Finds the employee whose number is in the number box and shows the name,
// the department and the photo.
class EmployeeLookup
{
public:
    static inline const QString kFault = QStringLiteral("Employee lookup failed. Please contact EDP.");

    explicit EmployeeLookup(KioskContext &context) : m_context(context) {}

    // True when a row was found and shown; false for an unknown number (screen
    // untouched) and for a database fault (red status line, state.lookupFailed).
    bool LookupEmployee();

    // "Last, First M." — with a trailing blank when there is no middle name; NULL counts as empty.
    static QString displayName(const QVariant &last, const QVariant &first, const QVariant &middle);

private:
    KioskContext &m_context;
};
