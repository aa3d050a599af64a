/*
 * Defines the logging categories under the names that log filters match.
 */
#include "logging/LogCategories.h"

Q_LOGGING_CATEGORY(lcStartup, "dtr.startup")
Q_LOGGING_CATEGORY(lcDatabase, "dtr.database")
Q_LOGGING_CATEGORY(lcReader, "dtr.reader")
Q_LOGGING_CATEGORY(lcClock, "dtr.clock")
Q_LOGGING_CATEGORY(lcKiosk, "dtr.kiosk")
