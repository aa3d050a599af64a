#pragma once

#include "database/TimeKeepingDatabase.h"

#include <QDateTime>
#include <QString>

// A punch as the kiosk's journal keeps it until the server has confirmed its id.
struct JournalPunch
{
    enum class State { Pending, Refused };

    qint64 sequence = 0;        // the order made
    HandPunch punch;            // the save's arguments and the punch's id
    QDateTime madeAt;           // the kiosk's clock when it was made
    bool beforeClockSync = false; // made before the kiosk's clock was synchronised with the server's
    State state = State::Pending;
    QString refusal;            // the server's reason, once refused on forwarding
    int attempts = 0;           // sends that ended without the server's answer
};
