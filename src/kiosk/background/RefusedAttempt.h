#pragma once

#include <QDateTime>
#include <QString>

// An attempt the kiosk refused, as it is recorded: never an image or a template.
struct RefusedAttempt
{
    QDateTime at;          // the kiosk's clock
    QString empNum;        // the number typed; empty when none
    QString transType;     // "1", "3", "5"; empty when none chosen
    QString reason;        // one of the reasons below

    static inline const QString kFingerNotMatched = QStringLiteral("finger not matched");
    static inline const QString kUnknownNumber = QStringLiteral("unknown number");
    static inline const QString kTooSoon = QStringLiteral("too soon");
    static inline const QString kRepeatNotConfirmed = QStringLiteral("repeat not confirmed");
    static inline const QString kReaderFault = QStringLiteral("reader fault");
    static inline const QString kDatabaseFault = QStringLiteral("database fault");
};

// What the kiosk's window hands to its background reports: the attempts it refused, its reader's
// state and its punches, for the heartbeat. Each call only hands over and returns at once; a
// report that cannot be sent is logged and dropped. A fake records them in tests.
class KioskReports
{
public:
    virtual ~KioskReports() = default;
    virtual void record(const RefusedAttempt &attempt) = 0;
    // The reader is connected (device: its name) or not; "none" when the kiosk has no reader.
    virtual void readerChanged(const QString &state, const QString &device) = 0;
    virtual void punchSaved(const QDateTime &at) = 0;
};
