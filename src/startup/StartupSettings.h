#pragma once

#include "database/DatabaseSettings.h"

#include <QString>

// The start-up settings, read once before anything else and never written back.
struct StartupSettings
{
    QString ConnectionMode = QStringLiteral("0");
    QString SiteCode = QStringLiteral("ORV");
    DatabaseSettings database;

    bool fullScreen = false;              // centre the kiosk screen on a full-screen black window
    QString reader = QStringLiteral("libfprint");  // "libfprint", "simulated" or "none"
    QString readerSocket;                 // the simulated reader's socket
    int clockMaxStepMinutes = 60;         // ClockMaxStep: the largest step the server's time may move the clock

    // Punches kept on the kiosk while the server is away, and forwarded once it is back.
    bool offlinePunches = false;          // a site's explicit choice; server kinds only
    QString stateFolder;                  // the kiosk's own files (the punch journal, the cache)
    int offlineJournalLimit = 20000;      // punches the journal keeps at most
    int clockOffsetLimitSeconds = 120;    // a kiosk clock further off than this flags its punches
    int heartbeatSeconds = 30;            // HeartbeatInterval: how often the kiosk reports itself to the server
};
