#pragma once

#include "kiosk/ReaderLink.h"
#include "platform/CharacterService.h"
#include "platform/LocalClock.h"
#include "platform/PendingEvents.h"
#include "platform/TimerFactory.h"

#include <QMap>
#include <QStringList>
#include <functional>

// A clock the test sets.
class FakeClock : public LocalClock
{
public:
    QDateTime now() const override { return current; }
    QDateTime current = QDateTime(QDate(2027, 3, 5), QTime(7, 58, 6));
};

// A timer that ticks only when the test says so.
class FakeTimer : public KioskTimer
{
public:
    explicit FakeTimer(int interval) : m_interval(interval) {}
    void setEnabled(bool on) override
    {
        if (on && !enabled)
            ++starts;
        enabled = on;
    }
    bool isEnabled() const override { return enabled; }
    int interval() const override { return m_interval; }
    void setHandler(std::function<void()> tick) override { m_tick = std::move(tick); }
    // One tick, as the event loop would deliver it: only while the timer is on.
    bool fire()
    {
        if (!enabled || !m_tick)
            return false;
        m_tick();
        return true;
    }

    bool enabled = false;
    int starts = 0;   // off-to-on switches: each starts the interval anew

private:
    int m_interval;
    std::function<void()> m_tick;
};

class FakeTimerFactory : public TimerFactory
{
public:
    std::unique_ptr<KioskTimer> createTimer(const QString &name, int intervalMs) override
    {
        auto timer = std::make_unique<FakeTimer>(intervalMs);
        timers.insert(name, timer.get());
        return timer;
    }
    FakeTimer &operator[](const QString &name) { return *timers.value(name); }
    QMap<QString, FakeTimer *> timers;
};

// Counts the pending-event points and runs what the test put there.
class FakePendingEvents : public PendingEvents
{
public:
    void run() override
    {
        ++runs;
        if (duringRun)
            duringRun();
    }
    int runs = 0;
    std::function<void()> duringRun;
};

// Records the requests; any of them can be told to fail.
class RecordingCharacter : public SpeakingCharacter
{
public:
    void setLanguageID(int id) override { calls << QStringLiteral("language %1").arg(id); }
    void moveTo(int x, int y) override { calls << QStringLiteral("move %1,%2").arg(x).arg(y); }
    Status show() override { return request(QStringLiteral("show")); }
    Status speak(const QString &text) override { return request(QStringLiteral("speak ") + text); }
    Status hide() override { return request(QStringLiteral("hide")); }

    QStringList calls;
    QString failOn;   // a request starting with this text fails

private:
    Status request(const QString &call)
    {
        calls << call;
        if (!failOn.isEmpty() && call.startsWith(failOn))
            return Status::failure(QStringLiteral("The character is gone."));
        return Status::success();
    }
};

class FakeCharacterService : public CharacterService
{
public:
    Status load(const QString &name, const QString &file) override
    {
        loads << name + QLatin1Char(' ') + file;
        if (!loadError.isEmpty())
            return Status::failure(loadError);
        loaded = true;
        return Status::success();
    }
    SpeakingCharacter *character(const QString &name) override
    {
        return loaded && name == QLatin1String("GENIE") ? &genie : nullptr;
    }

    RecordingCharacter genie;
    QStringList loads;
    QString loadError;
    bool loaded = false;
};

// A reader link that opens and subscribes without a word.
class QuietReaderLink : public ReaderLink
{
public:
    void OpenFP() override { ++opens; }
    Status SubscribeFP() override { ++subscribes; return Status::success(); }
    int opens = 0;
    int subscribes = 0;
};
