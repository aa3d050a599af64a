#pragma once

#include <QString>

// The application's title, the caption of boxes that have no title of their own.
inline QString applicationTitle()
{
    return QStringLiteral("Daily Time Record");
}
