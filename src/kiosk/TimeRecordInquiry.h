#pragma once

#include "database/DbRecordSet.h"

#include <QString>

struct KioskContext;

// The employee's own daily time record of the last 15 days, shown over the
// large clock for 11 seconds or until the next key.
class TimeRecordInquiry
{
public:
    static inline const QString kFault = QStringLiteral("Daily time record not available. Please contact EDP.");

    explicit TimeRecordInquiry(KioskContext &context) : m_context(context) {}

    void ShowDailyTimeRecord();

    // The rows by Date descending, then [Time In] descending, each compared in
    // the type the result delivers; NULL sorts lowest; ties keep their order.
    static DbRecordSet sortNewestFirst(const DbRecordSet &records);

private:
    void blankRepeatedDates();
    KioskContext &m_context;
};
