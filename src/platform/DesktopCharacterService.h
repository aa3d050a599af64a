#pragma once

#include "platform/CharacterService.h"
#include "platform/DesktopCharacter.h"

#include <QString>
#include <map>
#include <memory>

// Characters that live on the desktop in windows of their own, loaded from
// character files in the application's folder.
class DesktopCharacterService : public CharacterService
{
public:
    explicit DesktopCharacterService(QString applicationFolder);
    ~DesktopCharacterService() override;

    Status load(const QString &name, const QString &file) override;
    SpeakingCharacter *character(const QString &name) override;
    CharacterWindow *window(const QString &name);

private:
    QString m_folder;
    std::map<QString, std::unique_ptr<DesktopCharacter>> m_characters;
};
