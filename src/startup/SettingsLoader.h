#pragma once

#include "startup/StartupSettings.h"

#include <QStringList>

struct SettingsLoadResult
{
    StartupSettings settings;
    QString error;   // empty on success; names the file or option at fault
    bool ok() const { return error.isEmpty(); }
};

// The package's settings file, the one its kiosk service reads.
inline constexpr char kPackageSettingsFile[] = "/etc/dtr/kiosk.ini";

// Where every program looks for its settings when no --config FILE is given, in this order:
// dtr/kiosk.ini in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), in each
// of the system's ($XDG_CONFIG_DIRS, else /etc/xdg), then packageFile. The first file that
// exists is read, alone: files are not merged.
QStringList settingsSearchPath(const QString &packageFile = QString::fromLatin1(kPackageSettingsFile));

// The file used when no --config is given: the first of searchPath that exists, or "".
QString defaultSettingsFile(const QStringList &searchPath = settingsSearchPath());

// Reads the settings file (--config FILE, else the first of searchPath) and lets the command
// line override each value. arguments includes the program name first.
SettingsLoadResult loadStartupSettings(const QStringList &arguments,
                                       const QStringList &searchPath = settingsSearchPath());

// The options loadStartupSettings takes and where it looks for the file, for a program's --help.
QString startupSettingsHelp();
