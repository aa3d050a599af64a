/*
 * Checks the clock's eight stored properties from several sides: their defaults, their way through
 * a PropertyBag, the key each setter reports to the host, and the help text published in the
 * meta-object. The bag leaves out values equal to their defaults, so the round trip sets each
 * property to something else first.
 */
#include "controls/clock/ClockFixture.h"

#include "controls/PropertyBag.h"

#include <QMetaClassInfo>
#include <QMetaProperty>

#include <functional>

TEST_F(ClockFixture, EmptyBagGivesTheDefaultsAndDefaultsWriteNothing)
{
    // Time and hands are moved off their defaults first, so the checks below show that reading an
    // empty bag resets them instead of leaving them alone.
    clock->setClockTime("12:34:56");
    clock->setViewHand(2);
    clock->readProperties(PropertyBag());
    EXPECT_TRUE(clock->Enabled());
    EXPECT_TRUE(clock->ShowTime());
    EXPECT_EQ(clock->ClockTime(), "00:00:00");
    EXPECT_FLOAT_EQ(clock->hours(), 0);
    EXPECT_TRUE(clock->SecondHand());
    EXPECT_EQ(clock->ViewClock(), 0);
    EXPECT_EQ(clock->ViewHand(), 0);
    EXPECT_TRUE(clock->HourLabels());
    EXPECT_FALSE(clock->MinuteLabels());

    PropertyBag written;
    clock->writeProperties(written);
    EXPECT_TRUE(written.isEmpty()) << written.keys().join(",").toStdString();
}

TEST_F(ClockFixture, PropertiesSurviveABagInTheirOrder)
{
    clock->setEnabled(false);
    clock->setShowTime(false);
    clock->setClockTime("10:08:30");
    clock->setSecondHand(false);
    clock->setViewClock(1);
    clock->setViewHand(2);
    clock->setHourLabels(false);
    clock->setMinuteLabels(true);
    PropertyBag bag;
    clock->writeProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList({"Enabled", "ShowTime", "ClockTime", "SecondHand", "ViewClock", "ViewHand",
                                       "HourLabels", "MinuteLabels"}));

    // This second clock is never added to the host, so loading must work without one. As a local
    // it is destroyed before the fixture's form, its parent.
    stClock loaded(&form);
    int changes = 0;
    QObject::connect(&loaded, &stClock::Change, [&] { ++changes; });
    loaded.readProperties(bag);
    // Reading a whole bag raises Change once, not once per property.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_FALSE(loaded.ShowTime());
    EXPECT_EQ(loaded.ClockTime(), "10:08:30");
    // The hours hold the minutes as a fraction but not the seconds: 10:08:30 gives 10.1333, not
    // 10.1417.
    EXPECT_FLOAT_EQ(loaded.hours(), 10 + 8.0f / 60);
    EXPECT_FLOAT_EQ(loaded.seconds(), 30);
    EXPECT_FALSE(loaded.SecondHand());
    EXPECT_EQ(loaded.ViewClock(), 1);
    EXPECT_EQ(loaded.ViewHand(), 2);
    EXPECT_FALSE(loaded.HourLabels());
    EXPECT_TRUE(loaded.MinuteLabels());
}

TEST_F(ClockFixture, EverySetterNotifiesUnderItsOwnKey)
{
    // A widget starts enabled, so the first row sets a value that is already there and still
    // expects a notification.
    const std::pair<const char *, std::function<void()>> setters[] = {
        {"Enabled", [&] { clock->setEnabled(true); }},
        {"ShowTime", [&] { clock->setShowTime(false); }},
        {"ClockTime", [&] { clock->setClockTime("01:00:00"); }},
        {"SecondHand", [&] { clock->setSecondHand(false); }},
        {"ViewClock", [&] { clock->setViewClock(1); }},
        {"ViewHand", [&] { clock->setViewHand(1); }},
        {"HourLabels", [&] { clock->setHourLabels(false); }},
        {"MinuteLabels", [&] { clock->setMinuteLabels(true); }},
    };
    for (const auto &[key, set] : setters) {
        QStringList keys;
        // Connected anew for each setter and cut again after it, so the list holds just what that
        // one call reported. Comparing the whole list also catches a second or misnamed
        // notification.
        auto connection = QObject::connect(&host, &FormHost::controlPropertyChanged,
                                           [&](HostedControl *control, const QString &k) {
                                               EXPECT_EQ(control, clock);
                                               keys.append(k);
                                           });
        set();
        QObject::disconnect(connection);
        EXPECT_EQ(keys, QStringList({key}));
    }
}

TEST_F(ClockFixture, PublishesTheDescriptionOfEveryProperty)
{
    const QMetaObject *meta = clock->metaObject();
    const int index = meta->indexOfClassInfo("description:ClockTime");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(meta->classInfo(index).value(), "The time the clock is showing (cfr. value).");
    // Starting at propertyOffset leaves out the properties inherited from the base classes, which
    // need no description here.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QByteArray key = QByteArray("description:") + meta->property(i).name();
        EXPECT_GE(meta->indexOfClassInfo(key.constData()), 0) << key.constData();
    }
}
