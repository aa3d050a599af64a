#pragma once

#include "startup/StartupSettings.h"

#include <QStringList>

struct SettingsLoadResult
{
    StartupSettings settings;
    QString error;   // empty on success; names the file or option at fault
    bool ok() const { return error.isEmpty(); }
};

// Reads the settings file (INI; --config FILE, else dtr/kiosk.ini in the user's
// and then the system's configuration folder) and lets the command line
// override each value. arguments includes the program name first.
SettingsLoadResult loadStartupSettings(const QStringList &arguments);

// The file used when no --config is given, or "" when there is none.
QString defaultSettingsFile();
