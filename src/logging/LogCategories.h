#pragma once

#include <QLoggingCategory>

// The categories of the causes that the programs log. A person reading the journal
// filters by them (`journalctl -u dtr-kiosk | grep dtr.database`), and
// QT_LOGGING_RULES turns each on or off. No message ever holds a secret.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)   // "dtr.startup": settings, sign-in, the terminal's recognition
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)  // "dtr.database": the database's own error texts
Q_DECLARE_LOGGING_CATEGORY(lcReader)    // "dtr.reader": fingerprint readers that fail or go away
Q_DECLARE_LOGGING_CATEGORY(lcClock)     // "dtr.clock": the server clock and setting this computer's
Q_DECLARE_LOGGING_CATEGORY(lcKiosk)     // "dtr.kiosk": the kiosk screen and its character
