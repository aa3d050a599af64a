#pragma once

#include "kiosk/ReaderLink.h"

#include <QString>
#include <functional>

class CharacterService;
class LocalClock;
class MessageBoxes;
class PendingEvents;
class TimeKeepingDatabase;
class TimerFactory;

// Everything the kiosk screen uses from outside, handed in by whoever builds
// it: the real adapters in the program, fakes and real files in tests. The
// screen keeps references; the builder keeps them alive for the screen's life.
struct KioskServices
{
    TimeKeepingDatabase &database;
    MessageBoxes &boxes;
    LocalClock &clock;
    TimerFactory &timers;
    PendingEvents &pendingEvents;
    CharacterService &agent;
    std::function<void()> SetTimeFromServer;   // the server clock synchronisation
    ReaderLinkFactory readerLink;              // empty: no reader
    QString SiteCode = QStringLiteral("ORV");
    QString TerminalSaveAs;
    QString applicationFolder;                 // holds Wallpaper/ and the character file
};
