#pragma once

#include "controls/clock/stClock.h"
#include "controls/FormHost.h"
#include "controls/support/RecordingMessageBoxes.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

// A 200 × 200 clock on a shown form with a host, so resize and mouse events arrive as they
// would on screen. Radius and centre are 100.
class ClockFixture : public testing::Test
{
protected:
    ClockFixture()
        : host(&form, boxes)
    {
        form.resize(400, 300);
        clock = new stClock(&form);
        clock->setObjectName("stClock1");
        host.addControl(clock);
        clock->setGeometry(10, 10, 200, 200);
        form.show();
    }

    // The point at the given angle (degrees clockwise from 12) and distance from the centre.
    static QPointF at(double degrees, double distance)
    {
        const double radians = (degrees - 90) * M_PI / 180;
        return {100 + distance * std::cos(radians), 100 + distance * std::sin(radians)};
    }

    void pressAt(QPointF p)
    {
        clock->SetTimeFromPoint(float(p.x()), float(p.y()));
        clock->DrawClock();
    }

    QWidget form;
    RecordingMessageBoxes boxes;
    FormHost host;
    stClock *clock;
};
