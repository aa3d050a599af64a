#pragma once

#include "office/rules/Holiday.h"

#include <QHash>
#include <QList>

// The holidays by date; a site's own holiday on a date wins over one for everyone.
class HolidayCalendar
{
public:
    void add(const Holiday &holiday);
    const Holiday *on(QDate date, const QString &siteCode) const;

private:
    QHash<QDate, QList<Holiday>> m_byDate;
};
