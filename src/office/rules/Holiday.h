#pragma once

#include <QDate>
#include <QString>

// A holiday: a date, the kind a site names it (e.g. regular, special), and the site it is for
// (empty: everyone).
struct Holiday
{
    QDate date;
    QString kind;
    QString name;
    QString siteCode;
};
