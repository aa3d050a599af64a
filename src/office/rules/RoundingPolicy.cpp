/*
 * Rounds minute counts to a step and translates the policy's mode and direction to and from text.
 * The parsers compare against the text functions' own output, so both ways share one spelling.
 */
#include "office/rules/RoundingPolicy.h"

int RoundingPolicy::round(int value) const
{
    // A step of 0 or 1 leaves the value as it is, which also keeps the modulo below from dividing
    // by zero.
    if (mode == Mode::None || minutes <= 1)
        return value;
    // With a step of 15, 487 gives 480. Nearest then keeps 480, as 7 is under the threshold of 8,
    // while 488 becomes 495.
    const int below = value - value % minutes;
    switch (direction) {
    case Direction::Down:
        return below;
    case Direction::Up:
        return below == value ? value : below + minutes;
    case Direction::Nearest:
        break;
    }
    // Half way rounds up, as a clock read by a person does.
    return value - below >= (minutes + 1) / 2 ? below + minutes : below;
}

QString RoundingPolicy::problem() const
{
    if (mode == Mode::None)
        return QString();
    if (minutes < 1 || minutes > 60)
        return QStringLiteral("Rounding needs a step of 1 to 60 minutes, not %1.").arg(minutes);
    return QString();
}

QString RoundingPolicy::modeText(Mode mode)
{
    switch (mode) {
    case Mode::Punches:
        return QStringLiteral("punches");
    case Mode::DayTotal:
        return QStringLiteral("total");
    case Mode::None:
        break;
    }
    return QStringLiteral("none");
}

QString RoundingPolicy::directionText(Direction direction)
{
    switch (direction) {
    case Direction::Up:
        return QStringLiteral("up");
    case Direction::Down:
        return QStringLiteral("down");
    case Direction::Nearest:
        break;
    }
    return QStringLiteral("nearest");
}

bool RoundingPolicy::parseMode(const QString &text, Mode *mode)
{
    // The match is exact, case included; without one *mode keeps its former value.
    for (Mode m : {Mode::None, Mode::Punches, Mode::DayTotal}) {
        if (text == modeText(m)) {
            *mode = m;
            return true;
        }
    }
    return false;
}

bool RoundingPolicy::parseDirection(const QString &text, Direction *direction)
{
    for (Direction d : {Direction::Up, Direction::Down, Direction::Nearest}) {
        if (text == directionText(d)) {
            *direction = d;
            return true;
        }
    }
    return false;
}
