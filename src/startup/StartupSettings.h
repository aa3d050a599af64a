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
    int heartbeatSeconds = 30;            // HeartbeatInterval: how often the kiosk reports itself to the server
};
