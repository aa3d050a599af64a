#pragma once

#include "database/ConnectionRule.h"
#include "database/DbStatus.h"
#include "kiosk/offline/JournalPunch.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LocalClock;
class PunchJournal;
class SqlTimeKeepingDatabase;

// Sends the punches kept in the journal to the server, in the order they were made, each with
// its own id, so that a send whose answer was lost is sent again and never stored twice. A punch
// leaves the journal once the server has confirmed its id; one the server refuses stays, marked
// refused with the server's reason, and the ones after it go on. While the server does not
// answer, the pauses between tries grow (to a limit). Made, used and destroyed on the kiosk's
// background thread, with a database connection of its own.
class PunchForwarder
{
public:
    using SessionOpener = std::function<DbResult<std::unique_ptr<DbSession>>()>;

    struct Options
    {
        QString journalPath;
        int journalCapacity = 20000;
        int clockOffsetLimitSeconds = 120;
        int firstPauseMs = 1000;
        int longestPauseMs = 60000;
        // Called once the server has confirmed a punch, before it leaves the journal.
        std::function<void(const JournalPunch &)> confirmed;
    };

    // What one pass did.
    struct Pass
    {
        int delivered = 0;
        int refused = 0;
        bool serverAway = false; // it stopped at a punch the server did not answer for
        bool waited = false;     // nothing tried: the pause after the last failure still runs
        QString reason;
    };

    ~PunchForwarder();

    static DbResult<std::unique_ptr<PunchForwarder>> make(const Options &options, SessionOpener opener,
                                                          const LocalClock &clock);

    // Forwards every pending punch, unless the pause after a failure still runs.
    Pass forwardPending();
    // Forgets the pause: the next pass tries at once (the window made a punch, the server came back).
    void tryNow() { m_pauseMs = 0; }
    // The kiosk's clock minus the server's, in seconds, as last measured on this connection.
    std::optional<qint64> clockOffsetSeconds() const { return m_clockOffset; }

private:
    PunchForwarder(const Options &options, SessionOpener opener, const LocalClock &clock);
    DbStatus connect();
    // Measures the kiosk's clock against the server's once per connection.
    void measureClock();
    HandPunch withClockReview(const JournalPunch &kept) const;
    void pauseAfterFailure(const QString &reason);

    Options m_options;
    SessionOpener m_opener;
    const LocalClock &m_clock;
    std::unique_ptr<PunchJournal> m_journal;
    ConnectionState m_connection;
    std::unique_ptr<SqlTimeKeepingDatabase> m_database;
    int m_measuredAtReconnection = -1;
    std::optional<qint64> m_clockOffset;
    QElapsedTimer m_sinceFailure;
    int m_pauseMs = 0;
};
