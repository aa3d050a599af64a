#pragma once

#include <QDate>
#include <QString>

#include <array>

// Which shift is worked on each weekday; an empty code is a rest day.
struct WorkWeek
{
    std::array<QString, 7> shiftCodes; // [0] Monday ... [6] Sunday

    const QString &shiftOn(QDate date) const { return shiftCodes[size_t(date.dayOfWeek() - 1)]; }
};
