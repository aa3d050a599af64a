#pragma once

#include <QString>

// A site's rounding: none, each IN and OUT to N minutes, or the day's worked total to N minutes.
// Punches themselves never change; only the figures computed from them.
struct RoundingPolicy
{
    enum class Mode { None, Punches, DayTotal };
    enum class Direction { Up, Down, Nearest };

    Mode mode = Mode::None;
    int minutes = 0;
    Direction direction = Direction::Nearest;

    // A minute count (of the day, or a total) rounded as the policy's direction says.
    int round(int value) const;
    // Why the policy cannot be kept; empty when it can.
    QString problem() const;

    static QString modeText(Mode mode);
    static QString directionText(Direction direction);
    static bool parseMode(const QString &text, Mode *mode);
    static bool parseDirection(const QString &text, Direction *direction);
};
