#pragma once

#include <QDateTime>

// When this program was built (its build tree configured; SOURCE_DATE_EPOCH when set), in UTC.
QDateTime buildTime();
