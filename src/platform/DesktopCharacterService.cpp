/*
 * Loads characters from files and hands them out by name, ignoring case. The map owns them, keyed
 * by upper-cased name, so load and both lookups must fold names the same way.
 */
#include "platform/DesktopCharacterService.h"

#include <QDir>

DesktopCharacterService::DesktopCharacterService(QString applicationFolder) : m_folder(std::move(applicationFolder)) {}

DesktopCharacterService::~DesktopCharacterService() = default;

Status DesktopCharacterService::load(const QString &name, const QString &file)
{
    const QString path = QDir::isAbsolutePath(file) ? file : QDir(m_folder).filePath(file);
    const CharacterFileResult read = CharacterFile::read(path);
    if (!read.ok())
        return Status::failure(read.error);
    if (read.look.name.compare(name, Qt::CaseInsensitive) != 0)
        return Status::failure(
            QStringLiteral("The character file %1 holds %2, not %3.").arg(path, read.look.name, name));
    // Loading a name again destroys the earlier character and its window, so pointers handed out
    // before then dangle. The failures above return first and leave the earlier character in
    // place.
    m_characters[name.toUpper()] = std::make_unique<DesktopCharacter>(read.look);
    return Status::success();
}

// Returns null for a name that was never loaded.
SpeakingCharacter *DesktopCharacterService::character(const QString &name)
{
    const auto found = m_characters.find(name.toUpper());
    return found == m_characters.end() ? nullptr : found->second.get();
}

CharacterWindow *DesktopCharacterService::window(const QString &name)
{
    const auto found = m_characters.find(name.toUpper());
    return found == m_characters.end() ? nullptr : &found->second->window();
}
