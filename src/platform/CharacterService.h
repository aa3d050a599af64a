#pragma once

#include "common/Status.h"
#include "platform/SpeakingCharacter.h"

#include <QString>

// The collection of loaded characters.
class CharacterService
{
public:
    virtual ~CharacterService() = default;
    // Loads the character called name from a character file (a name relative to
    // the application's folder, or a full path). Fails when the file is missing,
    // unreadable, not a character file, or holds another character.
    virtual Status load(const QString &name, const QString &file) = 0;
    // The loaded character of that name (case-insensitive), or nullptr. The
    // service owns it for the whole run.
    virtual SpeakingCharacter *character(const QString &name) = 0;
};
