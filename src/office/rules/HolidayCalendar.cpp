/*
 * Keeps holidays in lists by date and answers with a pointer into such a list, so a later add for
 * that date may invalidate an earlier answer.
 */
#include "office/rules/HolidayCalendar.h"

void HolidayCalendar::add(const Holiday &holiday)
{
    m_byDate[holiday.date] << holiday;
}

const Holiday *HolidayCalendar::on(QDate date, const QString &siteCode) const
{
    const auto it = m_byDate.constFind(date);
    if (it == m_byDate.cend())
        return nullptr;
    const Holiday *everyone = nullptr;
    // The first match for the site ends the search; among holidays for everyone, the last added
    // wins.
    for (const Holiday &holiday : it.value()) {
        if (holiday.siteCode.isEmpty())
            everyone = &holiday;
        else if (holiday.siteCode.compare(siteCode, Qt::CaseInsensitive) == 0)
            return &holiday;
    }
    return everyone;
}
