#pragma once

#include "database/DbStatus.h"

#include <QSaveFile>
#include <QString>

// A file written aside and moved into place only when complete: a failed or
// cancelled export leaves no part of itself, and an older file of that name
// stays as it was. The new file is readable by its owner only.
class ExportFile
{
public:
    explicit ExportFile(const QString &path);

    // Fails with the reason when the folder cannot be written.
    DbStatus open();
    QIODevice *device() { return &m_file; }
    // Moves the finished file into place; fails (leaving nothing) on a write error.
    DbStatus commit();
    // Drops what was written.
    void cancel();

private:
    QString m_path;
    QSaveFile m_file;
};

// Makes an existing file readable and writable by its owner only; false when that fails.
bool restrictToOwner(const QString &path);
