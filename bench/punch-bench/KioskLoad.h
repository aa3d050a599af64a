#pragma once

#include "database/DatabaseSettings.h"

#include <QString>

// The kiosk-paced load of punch-bench: N kiosks, each its own self-healing connection and
// thread, each doing per punch what a kiosk does (employee lookup, last punch, save, reload of
// the recent logs), one punch every pace, each kiosk at its own fixed point of the pace, while
// faults may be injected from outside. The kiosks connect first, each punching once (for the day
// before) as soon as it has; the run's seconds count from when all have. Prints what happened to
// the punches (and where a punch's time went, step by step) and ends with one summary line.
struct KioskLoadOptions
{
    QString server;      // DatabaseServer: "host:port[,host:port]"
    QString user;
    QString password;
    QString database = QStringLiteral("PAYROLL");
    // DatabaseTls of the kiosks' connections: a pooler that the kiosks reach in the clear needs "off".
    DatabaseSettings::Tls tls = DatabaseSettings::Tls::Verify;
    int kiosks = 20;
    int seconds = 60;
    int paceMs = 2000;
    QString faultsFile;  // lines "START_MS END_MS NAME" (ms since the epoch), read at the end
    int firstEmployee = 20001;
};

// Creates the PAYROLL database on server (the first of the list) with its schema, the
// employees and terminals of the kiosks. Returns a message on failure, empty on success.
QString setUpKioskDatabase(const KioskLoadOptions &options);

// Runs the load; returns the exit code (0 when nothing was lost or doubled).
int runKioskLoad(const KioskLoadOptions &options);
