#pragma once

#include <QDateTime>
#include <QString>

// What a kiosk says of itself in a heartbeat: the window's thread keeps it up to date, the
// background thread sends a copy of it.
struct TerminalReport
{
    QString programVersion;
    QDateTime startedAt;
    QString readerState = QStringLiteral("none"); // "connected", "disconnected" or "none"
    QString readerDevice;
    int backlog = 0;          // punches kept, not yet forwarded
    QDateTime oldestBacklog;  // invalid when none
    QDateTime lastPunch;      // invalid when none
};
