#pragma once

struct KioskContext;

// The employee-number box: which keys it takes, what a transaction key starts,
// the lookup while typing, the answer "1" to the repeat question, and emptying
// the employee fields.
class EmployeeEntry
{
public:
    explicit EmployeeEntry(KioskContext &context) : m_context(context) {}

    // Runs before the character reaches the box; KeyAscii 0 throws it away.
    void txtFileValue_KeyPress(int &KeyAscii);
    // Runs after every change of the box's text.
    void txtFileValue_Change();
    void txtFileValue_LostFocus(int Index);
    void ClearEmployeeFields(bool ClearNumber);

private:
    KioskContext &m_context;
};
