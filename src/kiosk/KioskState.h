#pragma once

#include <QtGlobal>

class SpeakingCharacter;

// The form-level workflow values of the kiosk screen (the captions and the
// panels' visibility are state as well; they live on the screen itself).
struct KioskState
{
    qint16 TransCode = 0;                // 0 none, 1 TIME IN, 3 TIME OUT, 5 VERIFY
    SpeakingCharacter *Genie = nullptr;  // owned by the character service for the whole run
    bool lookupFailed = false;           // the last lookup hit a database fault, not an unknown number
};
