#pragma once

#include "kiosk/TransactionKind.h"

#include <QString>

class SpeakingCharacter;

// The values of the punch in progress, what its workflow decides on. The
// controls show them; no decision reads a caption or a panel back.
struct KioskState
{
    // The transaction label's designed caption is "VERIFY"; the start-up's
    // last steps choose none (a start-up that fails earlier leaves VERIFY).
    TransactionKind Transaction = TransactionKind::Verify;
    // The number box's text as it stands, blanks included; the box edits it.
    QString EmployeeNumber;
    // The repeat question is on the confirmation panel, waiting for "1".
    bool RepeatQuestionPending = false;
    SpeakingCharacter *Genie = nullptr;  // owned by the character service for the whole run
    bool lookupFailed = false;           // the last lookup hit a database fault, not an unknown number
};
