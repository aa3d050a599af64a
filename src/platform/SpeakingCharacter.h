#pragma once

#include "common/Status.h"

#include <QString>

// An animated character that appears, speaks a text (a voice where there is
// one, and always a balloon showing the text) and disappears. show, speak and
// hide are requests: they queue and play one after the other once the caller
// has returned to the event loop; the caller never waits for them.
class SpeakingCharacter
{
public:
    virtual ~SpeakingCharacter() = default;
    // Windows language identifier (1033 = English, United States); an unknown
    // one keeps the character's default voice. Cannot fail.
    virtual void setLanguageID(int languageId) = 0;
    // Where the character's top-left corner goes, in screen pixels. Cannot fail.
    virtual void moveTo(int x, int y) = 0;
    // Each fails only when the request cannot be queued (the character is gone).
    virtual Status show() = 0;
    virtual Status speak(const QString &text) = 0;
    virtual Status hide() = 0;
};
