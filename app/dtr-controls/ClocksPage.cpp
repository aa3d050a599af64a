/*
 * Shows eight clocks, one for each pairing of four hand styles and two face styles, under check
 * boxes that act on all of them. No list of clocks is kept: the handlers search the form when they
 * run. A timer, started and stopped by a check box, writes the computer's time into the clocks.
 * Screenshot states work by setting the check boxes, so they take the same path as a user's click.
 */
#include "dtr-controls/GalleryPages.h"

#include "controls/clock/stClock.h"
#include "controls/FormHost.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int ClockSize = 180;
const int HandStyles[] = {0, 1, 2, 3};
const int FaceStyles[] = {0, 1};

// findChildren searches all levels, which is needed because the clocks are children of their boxes
// and not of the form itself.
QList<stClock *> clocksOn(QWidget *form)
{
    return form->findChildren<stClock *>();
}

// A clock keeps itself square, so it sits in a fixed box instead of a layout cell.
QWidget *clockBox(QWidget *form, FormHost &host, const QString &name, int handStyle, int faceStyle)
{
    auto *box = new QWidget(form);
    box->setFixedSize(ClockSize, ClockSize);
    auto *clock = new stClock(box);
    clock->setObjectName(name);
    // The box has no layout, so the clock is given its place and size by hand.
    clock->setGeometry(0, 0, ClockSize, ClockSize);
    host.addControl(clock);
    clock->setViewHand(handStyle);
    clock->setViewClock(faceStyle);
    // A fixed time, so pictures look alike whenever they are taken, as long as the clocks do not
    // follow the computer.
    clock->setClockTime(QStringLiteral("10:08:30"));
    return box;
}

void buildClocks(QWidget *form, FormHost &host)
{
    auto *layout = new QVBoxLayout(form);
    auto *options = new QHBoxLayout;
    auto *hourLabels = new QCheckBox(QStringLiteral("Hour labels"), form);
    hourLabels->setObjectName(QStringLiteral("chkHourLabels"));
    // Set before the handler below is connected, so this ticks the box and calls nothing on the
    // clocks.
    hourLabels->setChecked(true);
    auto *minuteLabels = new QCheckBox(QStringLiteral("Minute labels"), form);
    minuteLabels->setObjectName(QStringLiteral("chkMinuteLabels"));
    auto *classic = new QCheckBox(QStringLiteral("Classic grey face"), form);
    classic->setObjectName(QStringLiteral("chkClassicFace"));
    classic->setToolTip(QStringLiteral("The white dots and the raised style of ViewClock 1 show on a grey face."));
    auto *running = new QCheckBox(QStringLiteral("Follow this computer's time"), form);
    running->setObjectName(QStringLiteral("chkFollowTime"));
    options->addWidget(hourLabels);
    options->addWidget(minuteLabels);
    options->addWidget(classic);
    options->addWidget(running);
    options->addStretch();
    layout->addLayout(options);

    // Hand styles across, face styles down.
    auto *grid = new QGridLayout;
    int column = 1;
    for (int hand : HandStyles)
        grid->addWidget(new QLabel(QStringLiteral("ViewHand %1").arg(hand), form), 0, column++, Qt::AlignCenter);
    int row = 1;
    // Numbers the clocks along the rows: face 0 gets stClock1 to stClock4 and face 1 gets stClock5
    // to stClock8, so ViewClock 1 with ViewHand 2 is stClock7.
    int number = 1;
    for (int face : FaceStyles) {
        grid->addWidget(new QLabel(QStringLiteral("ViewClock %1").arg(face), form), row, 0);
        column = 1;
        for (int hand : HandStyles)
            grid->addWidget(clockBox(form, host, QStringLiteral("stClock%1").arg(number++), hand, face), row, column++);
        ++row;
    }
    // column is 5 here, one past the last clock, and that empty column takes the spare width.
    grid->setColumnStretch(column, 1);
    layout->addLayout(grid);
    layout->addStretch();

    QObject::connect(hourLabels, &QCheckBox::toggled, form, [form](bool on) {
        for (stClock *clock : clocksOn(form))
            clock->setHourLabels(on);
    });
    QObject::connect(minuteLabels, &QCheckBox::toggled, form, [form](bool on) {
        for (stClock *clock : clocksOn(form))
            clock->setMinuteLabels(on);
    });
    QObject::connect(classic, &QCheckBox::toggled, form, [form](bool on) {
        for (stClock *clock : clocksOn(form)) {
            QPalette palette = clock->palette();
            // Switching the grey off takes the colour back from the form's palette, so no earlier
            // colour has to be remembered.
            palette.setColor(QPalette::Button, on ? QColor(192, 192, 192) : form->palette().color(QPalette::Button));
            clock->setPalette(palette);
        }
    });
    // Must stay after the connect and after the clocks are made: the change from off to on runs
    // the handler, and that turns the clocks grey at the start.
    classic->setChecked(true);
    // The clock has no timer of its own: the host feeds it the time.
    auto *timer = new QTimer(form);
    timer->setInterval(1000);
    // host is captured by reference, so it has to live as long as the timer, which belongs to
    // form.
    QObject::connect(timer, &QTimer::timeout, form, [form, &host] {
        // Following the time is the program's doing, not an edit of the form.
        FormHost::ProgramUpdate update(host);
        // Read once per tick, so all the clocks show the same second.
        const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        for (stClock *clock : clocksOn(form))
            clock->setClockTime(now);
    });
    // The first update comes one interval after ticking the box. Unticking leaves the clocks at
    // the last time they were given.
    QObject::connect(running, &QCheckBox::toggled, timer, [timer](bool on) { on ? timer->start() : timer->stop(); });
}

} // namespace

GalleryPage clocksPage()
{
    GalleryPage page;
    page.title = QStringLiteral("Clocks");
    page.build = buildClocks;
    page.screenshotStates = [] {
        return QStringList{QStringLiteral("hour-labels"), QStringLiteral("both-labels"),
                           QStringLiteral("minute-labels"), QStringLiteral("no-labels"),
                           QStringLiteral("hour-labels-plain-face")};
    };
    page.applyState = [](QWidget *form, const QString &state) {
        // startsWith also accepts "hour-labels-plain-face", which differs from "hour-labels" just
        // in the face.
        const bool hours = state.startsWith(QLatin1String("hour-labels")) || state == QLatin1String("both-labels");
        const bool minutes = state == QLatin1String("minute-labels") || state == QLatin1String("both-labels");
        // The names must be the ones set in buildClocks, because the result is used without a test
        // for null.
        form->findChild<QCheckBox *>(QStringLiteral("chkHourLabels"))->setChecked(hours);
        form->findChild<QCheckBox *>(QStringLiteral("chkMinuteLabels"))->setChecked(minutes);
        form->findChild<QCheckBox *>(QStringLiteral("chkClassicFace"))->setChecked(!state.endsWith(QLatin1String("plain-face")));
    };
    return page;
}
