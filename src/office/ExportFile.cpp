#include "office/ExportFile.h"

#include <QFile>
#include <QFileInfo>

ExportFile::ExportFile(const QString &path) : m_path(path), m_file(path)
{
    // Never written in place: a half file must not appear under the final name.
    m_file.setDirectWriteFallback(false);
}

DbStatus ExportFile::open()
{
    if (m_path.isEmpty())
        return DbStatus::failure(QStringLiteral("No output file was given."));
    if (QFileInfo(m_path).isDir())
        return DbStatus::failure(QStringLiteral("%1 is a folder.").arg(m_path));
    if (!m_file.open(QIODevice::WriteOnly))
        return DbStatus::failure(QStringLiteral("Cannot write %1: %2").arg(m_path, m_file.errorString()));
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return DbStatus::success();
}

DbStatus ExportFile::commit()
{
    if (!m_file.commit())
        return DbStatus::failure(QStringLiteral("Cannot write %1: %2").arg(m_path, m_file.errorString()));
    restrictToOwner(m_path);
    return DbStatus::success();
}

void ExportFile::cancel()
{
    m_file.cancelWriting();
    m_file.commit(); // with writing cancelled this only removes the temporary file
}

bool restrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
